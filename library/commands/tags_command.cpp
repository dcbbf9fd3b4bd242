/*
 * Lists or sets the row tags of a table. TagsCommand finds the table, lifts its range and then
 * either collects the tagged rows or tags the listed ones, with the reset placed accordingly.
 */
#include "library/commands/tags_command.h"

#include "library/commands/table_item.h"
#include "shell/core/return_codes.h"
#include "shell/items/argument_parsers.h"
#include "shell/values/number_parser.h"

namespace {

std::wstring TaggedRows(const CShellTable& table) {
  std::wstring rows;
  // Starts at -1 so that NextEntry can step to row 0 first.
  for (int32_t row = -1; table.NextEntry(row);)
    if (table.IsRowTagged(row)) rows += (rows.empty() ? L"" : L",") + std::to_wstring(row);
  return rows;
}

int32_t TagListedRows(CShellTable& table, std::wstring_view list) {
  int32_t count = 0;
  size_t begin = 0;
  while (begin <= list.size()) {
    size_t end = list.find_first_of(L" ,;\r", begin);
    if (end == std::wstring_view::npos) end = list.size();
    int32_t entry = 0;
    int32_t row = 0;
    const std::wstring_view piece = list.substr(begin, end - begin);
    // A piece that is empty, no number, no row or not taggable is skipped without an error and not
    // counted.
    if (!piece.empty() && ParseInteger(piece, entry) && table.EntryToRow(row, entry) &&
        table.SetRowTag(row, 1, nullptr))
      ++count;
    begin = end + 1;
  }
  return count;
}

}  // namespace

int32_t TagsCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>, int32_t,
                    std::wstring& result) {
  CShellTable* table = argc > 0 ? FindTableItem(shell, argv[0].m_strText) : nullptr;
  if (!table) return rc::kFirstArgumentInvalid;
  int32_t reset = 0;
  if (argc > 1) ParseOnOff(argv[1].m_strText, reset);
  table->SetRanged(0);
  if (argc < 3) {
    result = TaggedRows(*table);
    // Cleared only after the rows were collected, or the list would be empty.
    if (reset) table->ModifyAllRows(0);
    return 0;
  }
  if (reset) table->ModifyAllRows(0);
  result = std::to_wstring(TagListedRows(*table, argv[2].m_strText));
  return 0;
}
