#pragma once

#include <cstdint>

#include "shell/items/shell_item.h"

namespace dialogs {

// A shared item's lock for the time of one transfer between a control and
// its owning shell: taken within 100 ms, or already the owner's. Never
// waits longer, so the GUI thread cannot hang on a shell that holds the
// item while it waits for the GUI.
class CItemTransferLock {
 public:
  static constexpr uint32_t kWait = 100;  // milliseconds

  CItemTransferLock(CShellItem& item, LockOwner owner)
      : m_item(item), m_bLocked(item.TryLock(owner, &m_bAlreadyHeld, kWait, false)) {}
  ~CItemTransferLock() {
    if (m_bLocked) m_item.Unlock(m_bAlreadyHeld);
  }
  CItemTransferLock(const CItemTransferLock&) = delete;
  CItemTransferLock& operator=(const CItemTransferLock&) = delete;

  bool IsHeld() const { return m_bLocked; }
  // Taken here, not held by the owner already.
  bool IsTaken() const { return m_bLocked && !m_bAlreadyHeld; }

 private:
  CShellItem& m_item;
  bool m_bAlreadyHeld = false;
  bool m_bLocked;
};

}  // namespace dialogs
