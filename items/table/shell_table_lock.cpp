#include <cstdio>

#include "items/table/shell_table.h"
#include "items/table/table_row_freer.h"

using Guard = platform::CriticalSectionLock;

bool CShellTable::Lock(LockOwner owner, bool snapshot) {
  const bool alreadyOwner = CShellItem::Lock(owner, false);
  if (!alreadyOwner && snapshot) TakeSnapshot();
  return alreadyOwner;
}

void CShellTable::Unlock(bool stillHeld) {
  if (stillHeld) return;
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
  snapshot->m_nRows = static_cast<int32_t>(m_rows.size());
  snapshot->m_nTagged = m_nTagged;
  snapshot->m_rows.reserve(m_rows.size());
  snapshot->m_tags.reserve(m_rows.size());
  for (const auto& row : m_rows) {
    snapshot->m_rows.push_back(row.get());
    snapshot->m_tags.push_back(row->m_bTag ? 1 : 0);
  }
  m_pSnapshot = std::move(snapshot);
}

void CShellTable::RestoreSnapshot() {
  Guard lock(m_cs);
  if (!m_pSnapshot) return;
  const std::unique_ptr<STableSnapshot> snapshot = std::move(m_pSnapshot);
  m_nMode = snapshot->m_nMode;
  m_bRanged = snapshot->m_bRanged;
  if (snapshot->m_nRows >= 1 && snapshot->m_nRows == static_cast<int32_t>(m_rows.size())) {
    // The row count could not change while the snapshot existed, so the
    // present rows are the recorded ones in another order.
    std::vector<std::unique_ptr<CTableRow>> rows(m_rows.size());
    for (auto& row : m_rows) row.release();
    for (size_t r = 0; r < rows.size(); ++r) {
      rows[r].reset(snapshot->m_rows[r]);
      rows[r]->m_bTag = snapshot->m_tags[r] != 0;
    }
    ReorderRows(std::move(rows));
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
  std::swprintf(buffer, 128, L"CShellTable %p (%ls), usage count %d", static_cast<void*>(this), kind, GetShareCount());
  text = buffer;
}

CShellTable::~CShellTable() {
  Guard lock(m_cs);
  m_fields.clear();
  FreeTableRows(std::move(m_rows));
}

int CShellTable::GetFreeingThreadCount() { return GetTableRowFreerCount(); }

uint64_t CShellTable::GetFreeingThreadsStarted() { return GetTableRowFreersStarted(); }

void CShellTable::WaitForFreeingThreads() { WaitForTableRowFreers(); }
