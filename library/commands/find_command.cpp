/*
 * Checks the words of a table search from left to right, each bad one ending the command with its
 * own return code, then searches under the table's lock. The result is written only when a row is
 * found.
 */
#include "library/commands/find_command.h"

#include "library/commands/table_item.h"
#include "shell/core/return_codes.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

bool OnOffArgument(int32_t argc, std::span<CommandWord> argv, int32_t index) {
  int32_t on = 0;
  if (argc > index) ParseOnOff(argv[static_cast<size_t>(index)].m_strText, on);
  return on != 0;
}

}  // namespace

int32_t FindCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                    std::wstring& result) {
  CShellTable* table = argc > 0 ? FindTableItem(shell, argv[0].m_strText) : nullptr;
  if (!table) return rc::kFirstArgumentInvalid;
  // With no start word, an empty one or "*", the search starts from -1, before row 0.
  int32_t row = -1;
  const std::wstring& start = argc > 1 ? argv[1].m_strText : std::wstring();
  if (!start.empty() && start != L"*") {
    int code = 0;
    // The parser's own code wins; the general one is used when it gave none.
    if (!ParseInteger(start, row, &code)) return code != 0 ? code : rc::kSecondArgumentInvalid;
  }
  int32_t slot = 0;
  if (table->IsExtended()) {
    // Only an extended table needs a field name; others search slot 0 and ignore that word.
    slot = argc > 2 ? table->FindField(argv[2].m_strText) : -1;
    if (slot < 0) return rc::kThirdArgumentInvalid;
  }
  // Null stands for a value that is missing or empty.
  const std::wstring* value = argc > 3 && !argv[3].m_strText.empty() ? &argv[3].m_strText : nullptr;
  const bool tagged = OnOffArgument(argc, argv, 4);
  const bool exact = OnOffArgument(argc, argv, 5);
  bool found = false;
  {
    CTableItemLock lock(*table, shell);
    found = table->FindNextRow(row, tagged, slot, value, exact);
  }
  if (!found) return rc::kNoSuchEntry;
  result = std::to_wstring(row);
  return 0;
}
