/*
 * Adds to the item lock a snapshot of the table's row order, tags and mode, which goes back into
 * place on release. A locking call takes the snapshot once it holds the lock, and Unlock restores
 * it before letting go. m_cs guards the snapshot itself.
 */
#include <cstdio>
#include <numeric>

#include "items/table/shell_table.h"

using Guard = platform::CriticalSectionLock;

bool CShellTable::Lock(LockOwner owner, bool snapshot) {
  // The base is told false because the snapshot is taken here. An owner that already holds the
  // lock gets no new one, so the state recorded by its outer lock remains the one restored.
  const bool alreadyOwner = CShellItem::Lock(owner, false);
  if (!alreadyOwner && snapshot) TakeSnapshot();
  return alreadyOwner;
}

void CShellTable::Unlock(bool stillHeld) {
  if (stillHeld) return;
  // Done while the item lock is still held, so the next owner finds the old order.
  RestoreSnapshot();
  CShellItem::Unlock(false);
}

bool CShellTable::LockTimed(LockOwner owner, uint32_t milliseconds, bool snapshot) {
  if (!CShellItem::LockTimed(owner, milliseconds, false)) return false;
  if (snapshot) TakeSnapshot();
  return true;
}

bool CShellTable::TryLock(LockOwner owner, bool* alreadyOwner, uint32_t milliseconds, bool snapshot) {
  if (!CShellItem::TryLock(owner, alreadyOwner, milliseconds, false)) return false;
  if (snapshot) TakeSnapshot();
  return true;
}

bool CShellTable::HasSnapshot() const {
  Guard lock(m_cs);
  return m_pSnapshot != nullptr;
}

void CShellTable::TakeSnapshot() {
  Guard lock(m_cs);
  auto snapshot = std::make_unique<STableSnapshot>();
  snapshot->m_nMode = m_nMode;
  snapshot->m_bRanged = m_bRanged;
  snapshot->m_nRows = m_nRows;
  snapshot->m_nTagged = m_nTagged;
  snapshot->m_tags = m_tags;
  snapshot->m_origins.resize(static_cast<size_t>(m_nRows));
  std::iota(snapshot->m_origins.begin(), snapshot->m_origins.end(), 0);
  m_pSnapshot = std::move(snapshot);
}

void CShellTable::RestoreSnapshot() {
  Guard lock(m_cs);
  if (!m_pSnapshot) return;
  // Moved out first, so the table has no snapshot while its rows are reordered.
  const std::unique_ptr<STableSnapshot> snapshot = std::move(m_pSnapshot);
  m_nMode = snapshot->m_nMode;
  m_bRanged = snapshot->m_bRanged;
  if (snapshot->m_nRows >= 1 && snapshot->m_nRows == m_nRows) {
    // The row count could not change while the snapshot existed, so the
    // present rows are the recorded ones in another order.
    std::vector<int32_t> order(static_cast<size_t>(m_nRows));
    // Inverts the mapping: origins {2, 0, 1} give order {1, 2, 0}, so present row 1 returns to
    // position 0.
    for (int32_t r = 0; r < m_nRows; ++r) order[static_cast<size_t>(snapshot->m_origins[static_cast<size_t>(r)])] = r;
    ReorderRows(order);
    m_tags = snapshot->m_tags;
    m_nTagged = snapshot->m_nTagged;
    m_nChange |= kChangedRows;
  }
  RebuildTagIndex();
}

void CShellTable::Describe(std::wstring& text) {
  const wchar_t* kind = L"plain table";
  {
    Guard lock(m_cs);
    if (IsExtended())
      kind = L"extended table";
    else if (IsDirectory())
      kind = L"directory table";
    else if (IsParameter())
      kind = L"parameter table";
    else if (m_bRanged)
      kind = L"ranged table";
  }
  wchar_t buffer[128];
  // Runs outside m_cs; kind points to a literal and stays valid.
  std::swprintf(buffer, 128, L"CShellTable %p (%ls), usage count %d", static_cast<void*>(this), kind, GetShareCount());
  text = buffer;
}

// A parameter table frees its values as one block, however many rows it has.
CShellTable::~CShellTable() = default;
