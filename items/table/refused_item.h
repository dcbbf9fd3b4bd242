#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CShell;
class CShellTable;

// An item that a field did not take when a text filled a row: its cell
// kept what it held. Items that the data text's rules pass over on purpose
// are no refusal.
struct SRefusedItem {
  int32_t m_nRow = -1;
  int32_t m_nSlot = -1;
  std::wstring m_strItem;  // as the text gave it
  bool Any() const { return m_nSlot >= 0; }
};

// "row 3, field name": a cell named in the log.
std::wstring TableCellName(const CShellTable& table, int row, int slot);
// One line in the log naming the statement, the cell and the item its field
// did not take; nothing when none was refused.
void LogRefusedItem(CShell& shell, std::wstring_view statement, const CShellTable& table,
                    const SRefusedItem& refused);
