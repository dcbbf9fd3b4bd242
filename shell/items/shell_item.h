#pragma once

#include <cstdint>
#include <string>

#include "platform/sync/critical_section.h"
#include "platform/sync/item_lock.h"
#include "shell/items/lock_owner.h"

class CItem;
class CShell;

// The mixin of the item kinds that shells can share (TABLE, FILE, INSTANCE,
// DDECONV, IP, DCOM), beside CItem: the creating shell, a share count, and a
// lock that one owner at a time holds (a shell, or an SPU acting for it).
// The lock belongs to the owner, not to a thread, so any thread acting for
// that owner may release it.
class CShellItem {
 public:
  explicit CShellItem(CShell* shell);
  virtual ~CShellItem();
  CShellItem(const CShellItem&) = delete;
  CShellItem& operator=(const CShellItem&) = delete;

  virtual void DetachShell(CShell* shell);
  // Waits without limit; true when the owner already held the lock.
  virtual bool Lock(LockOwner owner, bool snapshot);
  // Keeps the lock when `stillHeld` (the already-owner value a lock operation
  // reported); otherwise frees it.
  virtual void Unlock(bool stillHeld);
  // Takes a free item within the time-out; false when anyone owns it, the caller too.
  virtual bool LockTimed(LockOwner owner, uint32_t milliseconds, bool snapshot);
  // Takes a free item within the time-out, or reports that the owner holds
  // it; false at once when another one holds it.
  virtual bool TryLock(LockOwner owner, bool* alreadyOwner, uint32_t milliseconds, bool snapshot);
  virtual std::wstring GetDescription();
  virtual void Describe(std::wstring& text);

  CShell* GetShell() const;
  LockOwner GetLockOwner() const;
  void AddRef();
  // Gives a reference back; true when that deleted the item.
  bool Release();
  // Gives the shell's reference back under the item's lock, so that no
  // other shell is using it at that moment; the lock goes with the
  // reference, also one the shell took with LOCK. A shared kind's Destroy.
  void ReleaseFrom(CShell& shell);
  // For an item whose construction failed: true (and the count 0) when only
  // its creator holds it, so that the creator may delete it.
  bool ClearUsage();
  int32_t GetShareCount() const { return m_nShare; }

 protected:
  mutable platform::CriticalSection m_guard;  // guards the shell, the lock owner and the share count

 private:
  platform::ItemLock m_lock;
  CShell* m_pShell;
  LockOwner m_owner = LockOwner::kNone;
  int32_t m_nShare = 1;
};

// The lock and share part of an item of a shared kind; none for other kinds.
CShellItem* SharedPart(CItem* pItem);
