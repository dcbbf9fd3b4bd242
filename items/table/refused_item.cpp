#include "items/table/refused_item.h"

#include "items/table/shell_table.h"
#include "shell/core/shell.h"

std::wstring TableCellName(const CShellTable& table, int row, int slot) {
  const STableField* field = table.GetField(slot);
  return L"row " + std::to_wstring(row) + L", field " + (field ? field->m_strName : std::to_wstring(slot));
}

void LogRefusedItem(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SRefusedItem& refused) {
  if (!refused.Any()) return;
  shell.LogLine(std::wstring(statement) + L": " + TableCellName(table, refused.m_nRow, refused.m_nSlot) +
                L": the field does not take '" + refused.m_strItem + L"'");
}
