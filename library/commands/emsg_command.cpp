/*
 * Turns return codes into lines of text, either one line as the result or a whole table of them.
 * The argument is tried as a table name before it is read as a number, so a table named "5" hides
 * code 5.
 */
#include "library/commands/emsg_command.h"

#include "library/commands/table_item.h"
#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"

namespace {

// Codes outside the table are shown as the first code past its end.
constexpr int32_t kFirstInvalidCode = kReturnCodeCount;

int32_t FillTable(CShell& shell, CShellTable& table) {
  CTableItemLock lock(table, shell);
  table.ModifyAllRows(-1);
  int32_t first = 0;
  // One row more than the highest code, since code 0 has a row too: a highest code of 9 needs 10
  // rows.
  if (!table.AppendRows(first, kFirstInvalidCode + 1)) return 1;
  for (int32_t code = 0; code <= kFirstInvalidCode; ++code)
    if (!table.SetCellText(first + code, 0, ReturnCodeLine(code), nullptr)) return 1;
  return 0;
}

}  // namespace

std::wstring ReturnCodeLine(int32_t code) {
  std::wstring text;
  GetReturnCodeText(code, text);
  return (IsHardRC(code) ? L"error " : L"warning ") + std::to_wstring(code) + L": " + text;
}

int32_t EmsgCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                    std::wstring& result) {
  result.clear();
  if (argc < 1) return rc::kTooFewArguments;
  const std::wstring& word = argv[0].m_strText;
  if (SItemNode* node = shell.FindItemNode(word, CShell::kTable)) {
    const int32_t code = FillTable(shell, *TableOfNode(node));
    // The table's key becomes the result only after a complete fill; a failure leaves the result
    // empty.
    if (code == 0) result = node->GetKey();
    return code;
  }
  int32_t code = 0;
  if (!ParseInteger(word, code)) return rc::kTableOrNumberExpected;
  // Negative codes and codes too large all end up on the same line.
  if (code < 0 || code > kFirstInvalidCode) code = kFirstInvalidCode;
  result = ReturnCodeLine(code);
  return 0;
}
