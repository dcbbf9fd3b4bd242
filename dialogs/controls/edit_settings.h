#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dialogs {

// The settings an edit control takes from its settings table, in the order
// in which they are applied.
enum class EditSetting {
  kType,
  kClear,
  kOutputMode,
  kOutputStyle,
  kLineNumbers,
  kPrompt,
  kBreakpoints,
  kReadOnly,
  kAppend,
  kCaret,
  kCurrentLine,
  kShowLine,
  kColorOutput,
  kColorError,
  kColorInput,
  kColorPrompt,
  kColorBackground,
  kColorCaret,
  kMultiLine,
  kOutputLineLimit,
  kStack,
};

// The "parameter" word of a setting.
std::wstring_view EditSettingName(EditSetting setting);

// One row of a settings table as the control sees it.
struct EditSettingRow {
  std::wstring parameter;
  std::wstring value;
  bool tagged = false;
};

struct PendingEditSetting {
  EditSetting setting;
  std::wstring value;
};

// The tagged rows that act now, in the order of application: for each
// setting the first tagged row of its name, and every tagged "stack" row in
// row order. The rows taken lose their tag, so each acts once; rows of
// other names stay tagged.
std::vector<PendingEditSetting> TakeEditSettings(std::vector<EditSettingRow>& rows);

// "on" in any case.
bool IsOnValue(std::wstring_view value);
// The number of a numeric setting: leading blanks, a sign and the leading
// digits; 0 when there are none.
int LeadingInteger(std::wstring_view value);

}  // namespace dialogs
