#pragma once

#include <cstdint>

#include "shell/items/lock_owner.h"
#include "shell/items/shell_item.h"

namespace dialogs {

// An item's lock for one transfer between a control and a TABLE or FILE
// item: taken for the owning shell within 100 ms, or already the shell's
// (then nothing is released at the end).
class CTransferLock {
 public:
  static constexpr uint32_t kLockWait = 100;  // milliseconds

  CTransferLock(CShellItem& item, LockOwner owner)
      : m_item(item), m_bLocked(item.TryLock(owner, &m_bAlreadyHeld, kLockWait, false)) {}
  ~CTransferLock() {
    if (m_bLocked) m_item.Unlock(m_bAlreadyHeld);
  }
  CTransferLock(const CTransferLock&) = delete;
  CTransferLock& operator=(const CTransferLock&) = delete;
  bool IsHeld() const { return m_bLocked || m_bAlreadyHeld; }

 private:
  CShellItem& m_item;
  bool m_bAlreadyHeld = false;
  bool m_bLocked;
};

}  // namespace dialogs
