#pragma once

#include <string_view>

#include "items/table/shell_table.h"
#include "shell/core/named_list.h"
#include "shell/core/shell.h"

// Item nodes hold their shared items as CShellItem pointers; these turn a
// TABLE node back into its table.

inline CShellTable* TableOfNode(const SNamedNode* node) {
  if (!node || (node->m_nFlags & CShell::kTypeMask) != CShell::kTable || !node->m_pValue) return nullptr;
  return static_cast<CShellTable*>(static_cast<CShellItem*>(node->m_pValue));
}

// The shell's TABLE item of that name, or none.
inline CShellTable* FindTableItem(CShell& shell, std::wstring_view name) {
  return TableOfNode(shell.FindItemNode(name, CShell::kTable));
}

// Holds a table's item lock for the executing shell for one scope.
class CTableItemLock {
 public:
  CTableItemLock(CShellTable& table, CShell& shell) : m_table(table), m_bStillHeld(table.Lock(&shell, false)) {}
  ~CTableItemLock() { m_table.Unlock(m_bStillHeld); }
  CTableItemLock(const CTableItemLock&) = delete;
  CTableItemLock& operator=(const CTableItemLock&) = delete;

 private:
  CShellTable& m_table;
  const bool m_bStillHeld;
};
