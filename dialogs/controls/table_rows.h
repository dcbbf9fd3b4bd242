#pragma once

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
// Runs `use` with both tables (either may be null, or both the same item)
// locked: its answer, or kItemLocked.
int UseLockedTables(CShellTable* pTable, CShellTable* pSecond, LockOwner owner, const TableUse& use);

}  // namespace dialogs
