#pragma once

#include <string_view>

#include "items/table/shell_table.h"
#include "shell/core/shell.h"

// The table of a TABLE node, or none.
inline CShellTable* TableOfNode(const SItemNode* node) { return ItemAs<CShellTable>(node); }

// The shell's TABLE item of that name, or none.
inline CShellTable* FindTableItem(CShell& shell, std::wstring_view name) { return shell.FindItemOf<CShellTable>(name); }

// Holds a table's item lock for the executing shell for one scope.
class CTableItemLock {
 public:
  CTableItemLock(CShellTable& table, CShell& shell) : m_table(table), m_bStillHeld(table.Lock(LockOwnerOf(shell), false)) {}
  ~CTableItemLock() { m_table.Unlock(m_bStillHeld); }
  CTableItemLock(const CTableItemLock&) = delete;
  CTableItemLock& operator=(const CTableItemLock&) = delete;

 private:
  CShellTable& m_table;
  const bool m_bStillHeld;
};
