#include "shell/items/shell_item.h"

#include <cwchar>

#include "shell/items/item.h"

CShellItem::CShellItem(CShell* shell) : m_pShell(shell) {}

CShellItem::~CShellItem() = default;

void CShellItem::DetachShell(CShell*) {
  platform::CriticalSectionLock lock(m_guard);
  m_pShell = nullptr;
}

bool CShellItem::Lock(CShell* shell, bool) {
  {
    platform::CriticalSectionLock lock(m_guard);
    if (m_pLockOwner == shell) return true;
  }
  m_lock.Lock(shell);
  platform::CriticalSectionLock lock(m_guard);
  m_pLockOwner = shell;
  return false;
}

void CShellItem::Unlock(bool stillHeld) {
  if (stillHeld) return;
  platform::CriticalSectionLock lock(m_guard);
  if (!m_pLockOwner) return;
  m_lock.Release(m_pLockOwner);
  m_pLockOwner = nullptr;
}

bool CShellItem::LockTimed(CShell* shell, uint32_t milliseconds, bool) {
  platform::CriticalSectionLock lock(m_guard);
  if (m_pLockOwner || !m_lock.LockFor(shell, milliseconds)) return false;
  m_pLockOwner = shell;
  return true;
}

bool CShellItem::TryLock(CShell* shell, bool* alreadyOwner, uint32_t milliseconds, bool) {
  *alreadyOwner = false;
  platform::CriticalSectionLock lock(m_guard);
  if (m_pLockOwner == shell && shell) {
    *alreadyOwner = true;
    return true;
  }
  if (m_pLockOwner || !m_lock.LockFor(shell, milliseconds)) return false;
  m_pLockOwner = shell;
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

CShell* CShellItem::GetLockOwner() const {
  platform::CriticalSectionLock lock(m_guard);
  return m_pLockOwner;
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
    if (m_pLockOwner) m_lock.Release(m_pLockOwner);
    m_pLockOwner = nullptr;
  }
  delete this;
  return true;
}

void CShellItem::ReleaseFrom(CShell& shell) {
  Lock(&shell, false);
  if (!Release()) Unlock(false);
}

CShellItem* SharedPart(CItem* pItem) { return dynamic_cast<CShellItem*>(pItem); }
