/*
 * Copies rows and tags between TABLE items and plain vectors, and lends locked tables to a
 * caller's function. Each transfer builds a lock object first and returns kItemLocked before
 * touching the table or the caller's rows when the lock is not held. Results are values of their
 * own, so nothing refers to the table once the lock has ended.
 */
#include "dialogs/controls/table_rows.h"

#include <optional>

#include "dialogs/controls/item_transfer_lock.h"
#include "items/table/refused_item.h"
#include "items/table/shell_table.h"
#include "items/table/table_row_feeder.h"
#include "shell/core/shell.h"

namespace dialogs {

int ReadTableRows(CShellTable& table, LockOwner owner, STableRows& rows) {
  const CItemTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  rows = {};
  // The walk starts at -1, before the first entry; NextEntry moves the row on and ends the loop
  // when none is left.
  for (int32_t row = -1; table.NextEntry(row);) {
    table.FormatRow(row, rows.m_texts.emplace_back());
    rows.m_tagged.push_back(table.IsRowTagged(row));
  }
  return 0;
}

CShellTable* FindOwnerTable(IControlHost& host, const std::wstring& name) {
  return static_cast<CShellTable*>(host.FindOwnerItem(name, CShell::kTable));
}

int UseOwnerTables(IControlHost& host, const std::wstring& name, const std::wstring& secondName,
                   const TableUse& use) {
  const LockOwner owner = host.OwnerLock();
  if (owner == LockOwner::kNone) return kNoOwningShell;
  auto find = [&host](const std::wstring& n) { return n.empty() ? nullptr : FindOwnerTable(host, n); };
  CShellTable* pTable = find(name);
  CShellTable* pSecond = find(secondName);
  // Both optionals live until the return, so the locks outlast the call of `use`; when the second
  // lock fails, the first ends with the function.
  std::optional<CItemTransferLock> first, second;
  if (pTable && !first.emplace(*pTable, owner).IsHeld()) return kItemLocked;
  if (pSecond && pSecond != pTable && !second.emplace(*pSecond, owner).IsHeld()) return kItemLocked;
  return use(pTable, pSecond);
}

int WriteTableTags(CShellTable& table, LockOwner owner, const std::vector<bool>& tagged) {
  const CItemTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  // The row numbers are collected before any tag changes, because a changed view would disturb a
  // running NextEntry walk.
  std::vector<int32_t> entries;
  for (int32_t row = -1; table.NextEntry(row);) entries.push_back(row);
  // Untag everything first: tags change the view of a ranged table.
  table.ModifyAllRows(0);
  // The shorter list decides: with three entries and {true, false}, only entry 0 gets a tag, and
  // surplus flags are ignored.
  for (size_t i = 0; i < entries.size() && i < tagged.size(); ++i)
    if (tagged[i]) table.SetRowTag(entries[i], 1, nullptr);
  return 0;
}

int ReadTableRowTexts(CShellTable& table, LockOwner owner, std::vector<std::wstring>& rows) {
  const CItemTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  rows.clear();
  for (int32_t row = -1; table.NextEntry(row);) table.GetRowText(row, rows.emplace_back());
  return 0;
}

int WriteTableRowTexts(CShellTable& table, LockOwner owner, const std::vector<std::wstring>& rows,
                       std::wstring& lost) {
  // Cleared before the lock is tried, so a refused transfer leaves no old message behind.
  lost.clear();
  const CItemTransferLock lock(table, owner);
  if (!lock.IsHeld()) return kItemLocked;
  // -1 deletes the rows, where the 0 in WriteTableTags only untags them.
  table.ModifyAllRows(-1);
  CTableRowFeeder<CShellTable> feeder(table);
  for (const std::wstring& text : rows) feeder.Add(text);
  // A shortfall of rows hides a refused field; either way the result is 0, so callers must look at
  // `lost`.
  if (!feeder.TookAll()) {
    lost = feeder.Shortfall();
  } else if (const SRefusedItem& refused = feeder.FirstRefused(); refused.Any()) {
    lost = TableCellName(table, refused.m_nRow, refused.m_nSlot) + L": the field does not take '" +
           refused.m_strItem + L"'";
  }
  return 0;
}

}  // namespace dialogs
