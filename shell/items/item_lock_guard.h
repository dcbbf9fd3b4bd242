#pragma once

#include "shell/items/shell_item.h"

class CShell;

// Holds a shared item's lock for a shell while the guard lives, and gives it
// back as it was taken: a lock the shell held before stays held. A missing
// item is no item to lock.
class CItemLockGuard {
 public:
  CItemLockGuard(const CShell* shell, CShellItem* item)
      : m_pItem(item), m_bHeld(item && item->Lock(LockOwnerOf(shell), false)) {}
  ~CItemLockGuard() {
    if (m_pItem) m_pItem->Unlock(m_bHeld);
  }
  CItemLockGuard(const CItemLockGuard&) = delete;
  CItemLockGuard& operator=(const CItemLockGuard&) = delete;

 private:
  CShellItem* m_pItem;
  bool m_bHeld;
};
