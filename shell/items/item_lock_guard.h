#pragma once

#include "shell/items/shell_item.h"

class CShell;

// Holds a shared item's lock for a shell while the guard lives, and gives it
// back as it was taken: a lock the shell held before stays held. A missing
// item is no item to lock. A statement that fails by an exception (memory
// refused) thus never leaves the item locked for others to wait on forever.
class CItemLockGuard {
 public:
  CItemLockGuard(const CShell* shell, CShellItem* item)
      : m_pItem(item), m_bHeldBefore(item && item->Lock(LockOwnerOf(shell), false)), m_bLeaveHeld(m_bHeldBefore) {}
  ~CItemLockGuard() {
    if (m_pItem) m_pItem->Unlock(m_bLeaveHeld);
  }
  CItemLockGuard(const CItemLockGuard&) = delete;
  CItemLockGuard& operator=(const CItemLockGuard&) = delete;

  bool HeldBefore() const { return m_bHeldBefore; }
  // A statement that locks or unlocks the item for the shell says whether
  // the shell still holds it once the guard ends.
  void LeaveHeld(bool held) { m_bLeaveHeld = held; }

 private:
  CShellItem* m_pItem;
  bool m_bHeldBefore;
  bool m_bLeaveHeld;
};
