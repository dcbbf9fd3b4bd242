/*
 * Implements sharing and locking with two levels: m_guard is held briefly around the fields, while
 * m_lock is what an owner keeps between calls. m_owner mirrors who has m_lock, which lets a
 * repeated request by the same owner succeed without waiting and lets any thread free the lock.
 */
#include "shell/items/shell_item.h"

#include <cwchar>

#include "shell/items/item.h"

CShellItem::CShellItem(CShell* shell) : m_pShell(shell) {}

CShellItem::~CShellItem() = default;

void CShellItem::DetachShell(CShell*) {
  platform::CriticalSectionLock lock(m_guard);
  m_pShell = nullptr;
}

namespace {
platform::ItemLock::Owner Token(LockOwner owner) { return static_cast<platform::ItemLock::Owner>(owner); }
}  // namespace

bool CShellItem::Lock(LockOwner owner, bool) {
  {
    platform::CriticalSectionLock lock(m_guard);
    if (m_owner == owner) return true;
  }
  // The guard is let go before this wait, since Unlock needs it to free the lock; holding it here
  // would block the very release being waited for.
  m_lock.Lock(Token(owner));
  platform::CriticalSectionLock lock(m_guard);
  m_owner = owner;
  return false;
}

void CShellItem::Unlock(bool stillHeld) {
  if (stillHeld) return;
  platform::CriticalSectionLock lock(m_guard);
  if (m_owner == LockOwner::kNone) return;
  m_lock.Release(Token(m_owner));
  m_owner = LockOwner::kNone;
}

bool CShellItem::LockTimed(LockOwner owner, uint32_t milliseconds, bool) {
  platform::CriticalSectionLock lock(m_guard);
  if (m_owner != LockOwner::kNone || !m_lock.LockFor(Token(owner), milliseconds)) return false;
  m_owner = owner;
  return true;
}

bool CShellItem::TryLock(LockOwner owner, bool* alreadyOwner, uint32_t milliseconds, bool) {
  *alreadyOwner = false;
  platform::CriticalSectionLock lock(m_guard);
  // kNone also marks a free item, so it must not count as already holding the lock.
  if (m_owner == owner && owner != LockOwner::kNone) {
    *alreadyOwner = true;
    return true;
  }
  if (m_owner != LockOwner::kNone || !m_lock.LockFor(Token(owner), milliseconds)) return false;
  m_owner = owner;
  return true;
}

std::wstring CShellItem::GetDescription() {
  std::wstring text;
  Describe(text);
  return text;
}

void CShellItem::Describe(std::wstring& text) {
  wchar_t buffer[96];
  std::swprintf(buffer, 96, L"unknown item at %p, usage count %d", static_cast<void*>(this), m_nShare);
  text = buffer;
}

CShell* CShellItem::GetShell() const {
  platform::CriticalSectionLock lock(m_guard);
  return m_pShell;
}

LockOwner CShellItem::GetLockOwner() const {
  platform::CriticalSectionLock lock(m_guard);
  return m_owner;
}

void CShellItem::AddRef() {
  platform::CriticalSectionLock lock(m_guard);
  ++m_nShare;
}

bool CShellItem::ClearUsage() {
  platform::CriticalSectionLock lock(m_guard);
  if (m_nShare != 1) return false;
  m_nShare = 0;
  return true;
}

bool CShellItem::Release() {
  {
    platform::CriticalSectionLock lock(m_guard);
    if (--m_nShare > 0) return false;
    if (m_owner != LockOwner::kNone) m_lock.Release(Token(m_owner));
    m_owner = LockOwner::kNone;
  }
  // The inner scope has ended by now because the guard is a member: it must be unlocked before the
  // object that contains it is destroyed.
  delete this;
  return true;
}

void CShellItem::ReleaseFrom(CShell& shell) {
  Lock(LockOwnerOf(shell), false);
  // Unlocks only if the item survived; after a deleting Release there is no lock left to touch.
  if (!Release()) Unlock(false);
}

// A cross-cast between two sibling bases, which needs the run-time type; a null pointer gives
// null.
CShellItem* SharedPart(CItem* pItem) { return dynamic_cast<CShellItem*>(pItem); }
