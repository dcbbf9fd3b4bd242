/*
 * Keeps the state that a plotted function's data set shares between threads: its name, flags, read
 * mode, swap files and a bound item. The accessors here take m_lock, while a separate mutex and
 * condition variable count the workers that hold a Use. Destruction runs through both: it waits
 * for the count to reach zero, then drops the swap files and the share of the item.
 */
#include "graph/data_set.h"

#include "shell/items/shell_item.h"

CDataSet::CDataSet(std::wstring name, bool ownRange)
    : CCoordinateObject(ownRange), m_name(std::move(name)) {}

CDataSet::~CDataSet() {
  WaitForUsers();
  // CreateSwapFiles takes m_lock again below, so the lock must let its own thread reenter.
  platform::CriticalSectionLock lock(m_lock);
  CreateSwapFiles(0);
  if (m_item) m_item->Release();
}

void CDataSet::SetName(std::wstring name) {
  platform::CriticalSectionLock lock(m_lock);
  m_name = std::move(name);
}

void CDataSet::SetActive(bool active) {
  platform::CriticalSectionLock lock(m_lock);
  m_activeChanged = active != m_active;
  m_active = active;
}

bool CDataSet::IsActive() {
  platform::CriticalSectionLock lock(m_lock);
  return m_active;
}

bool CDataSet::SetReadMode(bool mode) {
  platform::CriticalSectionLock lock(m_lock);
  for (int i = 0; i < m_swapFileCount; ++i)
    if (m_swapFiles[i]) m_swapFiles[i]->SetMode(mode ? CDSFile::kRead : CDSFile::kWrite);
  return m_readMode = mode;
}

CDSFile* CDataSet::GetSwapFile(int i) {
  platform::CriticalSectionLock lock(m_lock);
  return i >= 0 && i < kMaxSwapFiles ? m_swapFiles[i].get() : nullptr;
}

void CDataSet::CreateSwapFiles(int n) {
  platform::CriticalSectionLock lock(m_lock);
  for (auto& file : m_swapFiles) file.reset();
  m_swapFileCount = 0;
  // The target index advances only on success, so open files stay packed from slot 0: if the
  // second of 3 fails to open, slots 0 and 1 are filled and the count is 2.
  for (int i = 0; i < n && i < kMaxSwapFiles; ++i) {
    std::unique_ptr<CDSFile> file = NewSwapFile();
    if (file && file->Open()) m_swapFiles[m_swapFileCount++] = std::move(file);
  }
}

bool CDataSet::TestFirstFlag() { return TestFlags(1); }

void CDataSet::SetFlags(uint32_t flags) {
  platform::CriticalSectionLock lock(m_lock);
  m_flags = flags;
}

bool CDataSet::TestFlags(uint32_t mask) {
  platform::CriticalSectionLock lock(m_lock);
  return (m_flags & mask) != 0;
}

void CDataSet::SetShellItem(CShellItem* item, bool markChanged) {
  platform::CriticalSectionLock lock(m_lock);
  if (item != m_item) {
    if (m_item) m_item->Release();
    // Unbinding with null leaves the mark as it was, unless markChanged is set.
    if (item) {
      item->AddRef();
      m_itemChanged = true;
    }
    m_item = item;
  }
  if (markChanged) m_itemChanged = true;
}

CShellItem* CDataSet::GetShellItem() {
  platform::CriticalSectionLock lock(m_lock);
  return m_item;
}

bool CDataSet::TestAndClearItemChanged(bool clear) {
  platform::CriticalSectionLock lock(m_lock);
  const bool changed = m_itemChanged;
  if (clear) m_itemChanged = false;
  return changed;
}

void CDataSet::WaitForUsers() {
  std::unique_lock lock(m_useMutex);
  m_useDone.wait(lock, [this] { return m_users == 0; });
}

CDataSet::Use::Use(CDataSet& set) : m_set(set) {
  std::lock_guard lock(m_set.m_useMutex);
  ++m_set.m_users;
}

CDataSet::Use::~Use() {
  // Notifying under the mutex keeps a waiting destructor from freeing m_useDone before notify_all
  // returns.
  std::lock_guard lock(m_set.m_useMutex);
  if (--m_set.m_users == 0) m_set.m_useDone.notify_all();
}
