/*
 * Picks the tagged rows of a settings table in a fixed order and converts their values. The enum
 * value of a setting is its index in kNames, so the two lists must change together.
 */
#include "dialogs/controls/edit_settings.h"

#include <array>
#include <climits>
#include <cwctype>

#include "dialogs/controls/console_queue.h"

namespace dialogs {

namespace {

constexpr std::array<std::wstring_view, 21> kNames = {
    L"type",         L"clear",         L"outputMode",  L"outputStyle",    L"lineNumbers", L"prompt",
    L"breakpoints",  L"readonly",      L"append",      L"caret",          L"currentLine", L"showLine",
    L"colorOutput",  L"colorError",    L"colorInput",  L"colorPrompt",    L"colorBackground",
    L"colorCaret",   L"multiline",     L"outputLineLimit", L"stack"};

}  // namespace

std::wstring_view EditSettingName(EditSetting setting) { return kNames[static_cast<size_t>(setting)]; }

std::vector<PendingEditSetting> TakeEditSettings(std::vector<EditSettingRow>& rows) {
  std::vector<PendingEditSetting> pending;
  // Looping over names outside and rows inside makes the result follow the enum's order, whatever
  // the row order.
  for (size_t s = 0; s < kNames.size(); ++s) {
    const auto setting = static_cast<EditSetting>(s);
    for (EditSettingRow& row : rows) {
      if (!row.tagged || row.parameter != kNames[s]) continue;
      row.tagged = false;
      pending.push_back({setting, row.value});
      // Later rows of the same name keep their tag for the next call; "stack" goes on to take them
      // all.
      if (setting != EditSetting::kStack) break;
    }
  }
  return pending;
}

bool IsOnValue(std::wstring_view value) { return EqualsWord(value, L"on"); }

int LeadingInteger(std::wstring_view value) {
  size_t i = 0;
  while (i < value.size() && std::iswspace(static_cast<wint_t>(value[i]))) ++i;
  bool negative = false;
  // Takes one sign at most, so "+-5" gives 0.
  if (i < value.size() && (value[i] == L'-' || value[i] == L'+')) negative = value[i++] == L'-';
  long long number = 0;
  for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
    number = number * 10 + (value[i] - L'0');
    // Checked after each digit, so the next multiplication cannot overflow the long long.
    // "-2147483648" also leaves here, with INT_MIN as its exact value.
    if (number > INT_MAX) return negative ? INT_MIN : INT_MAX;
  }
  return static_cast<int>(negative ? -number : number);
}

}  // namespace dialogs
