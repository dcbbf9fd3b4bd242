#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dialogs/controls/control_host.h"
#include "shell/items/lock_owner.h"

class CShellTable;

namespace dialogs {

// What a dialog's IControlHost does for its lists with a TABLE item, under
// the item's lock for the owning shell (taken within 100 ms, or already the
// shell's): 0, or kItemLocked when another one keeps it.

// One text per entry of the present view (the table's own row format), and
// whether each is tagged.
int ReadTableRows(CShellTable& table, LockOwner owner, STableRows& rows);
// Tags the entries marked true, untags every other row.
int WriteTableTags(CShellTable& table, LockOwner owner, const std::vector<bool>& tagged);

// What a control does with TABLE items while they are locked for it.
using TableUse = std::function<int(CShellTable* pTable, CShellTable* pSecond)>;

// The owning shell's TABLE item of that name during a transfer, or null.
CShellTable* FindOwnerTable(IControlHost& host, const std::wstring& name);
// Runs `use` with the owning shell's TABLE items named `name` and
// `secondName` (null for an empty name or one that names no TABLE item; the
// same pointer twice for one item) locked: its answer, kItemLocked, or
// kNoOwningShell outside a transfer (`use` is not called then).
int UseOwnerTables(IControlHost& host, const std::wstring& name, const std::wstring& secondName,
                   const TableUse& use);

// The entries' rows as text lines (fields joined by the table's separator).
int ReadTableRowTexts(CShellTable& table, LockOwner owner, std::vector<std::wstring>& rows);
// Deletes the rows and appends one per text, filled from it. `lost` says
// what the table did not keep, for the caller's log line: how many of how
// many rows it took when it took no more (it keeps those), else the first
// item a field did not take; empty when it kept everything.
int WriteTableRowTexts(CShellTable& table, LockOwner owner, const std::vector<std::wstring>& rows,
                       std::wstring& lost);

}  // namespace dialogs
