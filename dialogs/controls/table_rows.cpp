#include "dialogs/controls/table_rows.h"

#include "dialogs/controls/table_transfer_lock.h"
#include "items/table/shell_table.h"

namespace dialogs {

int ReadTableRows(CShellTable& table, LockOwner owner, STableRows& rows) {
  const CTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  rows = {};
  for (int32_t row = -1; table.NextEntry(row);) {
    table.FormatRow(row, rows.m_texts.emplace_back());
    rows.m_tagged.push_back(table.IsRowTagged(row));
  }
  return 0;
}

int WriteTableTags(CShellTable& table, LockOwner owner, const std::vector<bool>& tagged) {
  const CTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  std::vector<int32_t> entries;
  for (int32_t row = -1; table.NextEntry(row);) entries.push_back(row);
  // Untag everything first: tags change the view of a ranged table.
  table.ModifyAllRows(0);
  for (size_t i = 0; i < entries.size() && i < tagged.size(); ++i)
    if (tagged[i]) table.SetRowTag(entries[i], 1, nullptr);
  return 0;
}

}  // namespace dialogs
