#include "dialogs/controls/table_rows.h"

#include <optional>

#include "items/table/shell_table.h"

namespace dialogs {

namespace {

constexpr uint32_t kLockWait = 100;  // milliseconds

// The table's lock for the time of one transfer.
class CTransferLock {
 public:
  CTransferLock(CShellTable& table, LockOwner owner)
      : m_table(table), m_bLocked(table.TryLock(owner, &m_bAlreadyHeld, kLockWait, false)) {}
  ~CTransferLock() {
    if (m_bLocked) m_table.Unlock(m_bAlreadyHeld);
  }
  CTransferLock(const CTransferLock&) = delete;
  CTransferLock& operator=(const CTransferLock&) = delete;
  bool IsHeld() const { return m_bLocked || m_bAlreadyHeld; }

 private:
  CShellTable& m_table;
  bool m_bAlreadyHeld = false;
  bool m_bLocked;
};

}  // namespace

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

int UseLockedTables(CShellTable* pTable, CShellTable* pSecond, LockOwner owner, const TableUse& use) {
  std::optional<CTransferLock> first, second;
  if (pTable && !first.emplace(*pTable, owner).IsHeld()) return kItemLocked;
  if (pSecond && pSecond != pTable && !second.emplace(*pSecond, owner).IsHeld()) return kItemLocked;
  return use(pTable, pSecond);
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
