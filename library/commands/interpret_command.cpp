#include "library/commands/interpret_command.h"

#include "library/commands/builtin_command_table.h"
#include "library/commands/table_item.h"
#include "shell/language/text_trim.h"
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

}  // namespace

int32_t InterpretCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv,
                         std::span<const OptionEntry> options, int32_t, std::wstring& result) {
  std::wstring text;
  if (HasOption(options, L"Tt"))
    text = EntryText(shell, argc, argv);
  else if (HasOption(options, L"Ss"))
    text = argc > 0 ? argv[0].m_strText : std::wstring();
  else
    text = shell.GetVariable(argc > 0 ? std::wstring_view(argv[0].m_strText) : std::wstring_view(L"ICMD"));
  TrimBlanks(text);
  if (text.empty()) {
    result = L"0;";
    return 0;
  }
  return kCommandNotBuilt;
}
