/*
 * Carries out the item command of a VALUE item by picking a handler from a table of sub-commands.
 * SetValueCommand checks the word count and the pointers, lets the table turn word 1 into an
 * index, and calls that handler with the full word list, so a handler's own arguments start at
 * word 2. The handlers keep no state; they change the CShellValue they are given and return a
 * code, 0 for success.
 */
#include "items/value/set_value_command.h"

#include <string>
#include <vector>

#include "items/value/shell_value.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

std::vector<std::wstring> Texts(std::span<const CommandWord> words) {
  std::vector<std::wstring> texts;
  for (const CommandWord& word : words) texts.push_back(word.m_strText);
  return texts;
}

// Interval and timeout are stored before the switch is applied, because SetTimer reads the
// interval when it starts the timer. Numbers that do not parse or are out of range are passed over
// and the old setting stays; a timeout of 0 is accepted and means no limit.
int TimerCommand(CShell&, std::span<const CommandWord> words, std::span<const OptionEntry>, CShellValue& value) {
  int32_t nNumber = 0;
  if (words.size() > 3 && ParseInteger(words[3].m_strText, nNumber) && nNumber > 0) value.SetInterval(nNumber);
  if (words.size() > 4 && ParseInteger(words[4].m_strText, nNumber) && nNumber >= 0) value.SetTimeout(nNumber);
  if (words.size() > 2) {
    int nSwitch = FindOnOffIndex(words[2].m_strText);
    if (nSwitch >= 0) value.SetTimer(nSwitch == 1);
  }
  return 0;
}

int InputCommand(CShell& shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                 CShellValue& value) {
  if (words.size() > 2 && words[2].m_strText != L"*") {
    CSPOut* pSource = shell.FindOutPortByName(words[2].m_strText, nullptr);
    if (!pSource) return rc::kThirdArgumentInvalid;
    // Following its own output would feed every change back to itself.
    if (pSource == &value.GetOutput() || !value.GetInput().Connect(pSource)) return rc::kNotExecuted;
    // LockData(true) does the copying itself, so nothing is left to do before unlocking, and
    // followers are not notified.
    if (HasOption(options, L"Rr") && value.LockData(true)) value.UnlockData(false);
  }
  return 0;
}

int OutputCommand(CShell&, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                  CShellValue& value) {
  int nIndex = 0;
  // Letters come in pairs of upper and lower case: Z and z give index 0 and 1 and switch data-only
  // off, Y and y give 2 and 3 and switch it on.
  if (FindOptionIndex(options, L"ZzYy", nIndex)) value.SetDataOnly(nIndex >= 2);
  // Halving the index yields the kind SetFromArguments expects: a is at index 7, and 7 / 2 = 3 is
  // a matrix.
  if (FindOptionIndex(options, L"SsNnVvAa", nIndex)) return value.SetFromArguments(Texts(words.subspan(2)), nIndex / 2);
  // Word 2 is the text and the indexes follow it. The table demands one argument for OUTPUT, so
  // word 2 exists here.
  std::vector<std::wstring> indexes = Texts(words.subspan(3));
  if (indexes.size() > 3) indexes.resize(3);
  return value.SetText(indexes, &words[2].m_strText, HasOption(options, L"Ww"));
}

using ValueSubCommands =
    CSubCommandTable<int (*)(CShell&, std::span<const CommandWord>, std::span<const OptionEntry>, CShellValue&)>;

const ValueSubCommands& ValueSubCommandTable() {
  static const ValueSubCommands table(
      {{L"TIMER", TimerCommand}, {L"INPUT", InputCommand}, {L"OUTPUT", OutputCommand, 1}}, kHardSubCommandCodes);
  return table;
}

}  // namespace

const CSubCommandKeywords& ValueCommands() { return ValueSubCommandTable(); }

std::span<const wchar_t* const> ValueCommandWords() { return ValueSubCommandTable().Words(); }

int SetValueCommand(CShell* shell, std::span<const CommandWord> words, std::span<const OptionEntry> options,
                    CShellValue* value) {
  if (words.size() < 2) return rc::kTooFewArguments;
  if (!shell || !value) return rc::kNotExecuted;
  int32_t index = -1;
  // A nonzero code ends the command; only after 0 is the index valid for Handler.
  if (const int code = ValueSubCommandTable().Select(words, false, index)) return code;
  return ValueSubCommandTable().Handler(index)(*shell, words, options, *value);
}
