#include "library/commands/interpret_command.h"

#include <algorithm>
#include <utility>

#include "items/table/refused_item.h"
#include "library/commands/builtin_command_table.h"
#include "library/commands/table_item.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/return_codes.h"
#include "shell/language/macro_markers.h"
#include "shell/language/text_trim.h"
#include "shell/language/wildcard_match.h"
#include "shell/values/number_parser.h"

namespace {

// Field 0 of the entry that argument 2 gives (0 when it is no integer).
std::wstring EntryText(CShell& shell, int32_t argc, std::span<CommandWord> argv) {
  CShellTable* table = argc > 0 ? FindTableItem(shell, argv[0].m_strText) : nullptr;
  int32_t entry = 0;
  if (argc > 1 && !ParseInteger(argv[1].m_strText, entry)) entry = 0;
  int32_t row = 0;
  std::wstring text;
  if (table && table->EntryToRow(row, entry)) table->GetCellText(row, 0, text);
  return text;
}

// The text moves to the top of the history: a row that matches it goes,
// a new first row takes it. False when the table took no new row.
bool AddToHistory(CShell& shell, CShellTable& table, const std::wstring& text) {
  CTableItemLock lock(table, shell);
  std::wstring cell;
  for (int32_t row = 0; row < table.GetRowCount(); ++row) {
    if (table.GetCellText(row, 0, cell) && WildcardMatch(text, cell, false)) {
      table.DeleteRow(row);
      break;
    }
  }
  table.Sort(0, nullptr, nullptr, false);
  int32_t row = 0;
  const bool appended = table.AppendRows(row, 1);
  // A plain text takes any text; the first field of another table may not.
  if (appended && !table.SetCellText(row, 0, text, nullptr))
    LogRefusedItem(shell, L"INTERPRET into a history table", table, {row, 0, text});
  table.Sort(0, nullptr, nullptr, false);
  return appended;
}

}  // namespace

int32_t InterpretCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t, std::wstring& result) {
  std::wstring text;
  size_t nOptional = 1;
  if (HasOption(options, L"Tt")) {
    text = EntryText(shell, argc, argv);
    nOptional = 2;
  } else if (HasOption(options, L"Ss")) {
    text = argc > 0 ? argv[0].m_strText : std::wstring();
  } else {
    text = shell.GetVariable(argc > 0 ? std::wstring_view(argv[0].m_strText) : std::wstring_view(L"ICMD"));
  }
  TrimBlanks(text);
  if (text.empty()) {
    result = L"0;";
    return 0;
  }
  CFrame* pFrame = GetTopFrame(shell);
  if (!pFrame) return rc::kUnknownMacro;
  std::span<CommandWord> optional = argv.subspan(std::min<size_t>(nOptional, argv.size()));
  // The text as given is kept for a history only.
  std::wstring encoded = optional.size() > 1 ? text : std::move(text);
  EncodeSpecialChars(encoded);
  std::wstring message;
  bool bParsed = pFrame->ParseInline(std::move(encoded), message);
  result = (bParsed ? L"2;" : L"1;") + message;
  if (!bParsed) return 0;
  shell.SetPendingResult(optional.empty() ? std::wstring(L"IRES") : optional[0].m_strText);
  if (optional.size() > 1)
    if (CShellTable* pHistory = FindTableItem(shell, optional[1].m_strText);
        pHistory && !AddToHistory(shell, *pHistory, text)) {
      // The text runs all the same; the statement it runs sets RC next, so
      // the log says what the history lost.
      const std::wstring why = L"INTERPRET: the history table " + optional[1].m_strText + L" took no more rows";
      shell.LogLine(why);
      return shell.SetReturnReason(rc::kOutOfMemory, why);
    }
  return 0;
}
