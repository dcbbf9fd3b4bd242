/*
 * Implements the writing end of a port link: a list of inputs, the value they read and the lock
 * over both. Asynchronous writers work between Lock and Unlock. Synchronous ones use BeginWrite,
 * which waits until the linked inputs have released the last block, and EndWrite, which hands the
 * new one over. Several methods call each other with the lock held, so it must allow re-entry.
 */
#include "shell/values/sp_out.h"

#include <thread>

#include "shell/values/sp_in.h"

namespace {

// Hand-overs come in quick succession: a short spin saves most of the
// sleeps and wake-ups of a plain wait.
void AwaitEvent(platform::Event& event) {
  for (int i = 0; i < 200; ++i) {
    if (event.IsSet()) return;
    std::this_thread::yield();
  }
  event.Wait();
}

}  // namespace

// Leaving synchronous mode comes first and may wait for consumers to release. Each input is
// unlinked before its owner is told, so the owner already finds it unconnected.
CSPOut::~CSPOut() {
  LeaveSynchronous();
  platform::CriticalSectionLock lock(m_lock);
  while (CSPIn* pInput = m_pFirstInput) {
    m_pFirstInput = pInput->m_pNext;
    pInput->m_pSource = nullptr;
    pInput->m_pNext = nullptr;
    pInput->TellDisconnected();
  }
  m_value.Reset();
}

int32_t CSPOut::GetInputCount(bool bOwnedOnly) {
  platform::CriticalSectionLock lock(m_lock);
  int32_t nCount = 0;
  for (CSPIn* p = m_pFirstInput; p; p = p->m_pNext)
    if (!bOwnedOnly || p->HasOwner()) ++nCount;
  return nCount;
}

// Refused while synchronous, because the events were handed out when the mode began and a late
// input would have none.
void CSPOut::AddInput(CSPIn* pInput) {
  platform::CriticalSectionLock lock(m_lock);
  if (m_bSynchronous || !pInput) return;
  CSPIn** ppLink = &m_pFirstInput;
  while (*ppLink) ppLink = &(*ppLink)->m_pNext;
  *ppLink = pInput;
  pInput->m_pNext = nullptr;
  pInput->m_pSource = this;
}

void CSPOut::RemoveInput(CSPIn* pInput) {
  platform::CriticalSectionLock lock(m_lock);
  if (!m_bSynchronous) DropInput(pInput);
}

// Works in either mode, which a dying input needs; an input that is not in the list is left
// untouched.
void CSPOut::DropInput(CSPIn* pInput) {
  platform::CriticalSectionLock lock(m_lock);
  for (CSPIn** ppLink = &m_pFirstInput; *ppLink; ppLink = &(*ppLink)->m_pNext) {
    if (*ppLink != pInput) continue;
    *ppLink = pInput->m_pNext;
    pInput->m_pSource = nullptr;
    pInput->m_pNext = nullptr;
    return;
  }
}

bool CSPOut::SetSynchronous(bool bOn) {
  if (bOn == m_bSynchronous) return false;
  if (bOn) return EnterSynchronous();
  LeaveSynchronous();
  return true;
}

bool CSPOut::EnterSynchronous() {
  platform::CriticalSectionLock lock(m_lock);
  if (m_bSynchronous) return false;
  // One event for each owned input: with two inputs of which one has an owner, a single event is
  // made and the other input gets no link.
  int32_t nOwned = GetInputCount(true);
  if (nOwned == 0) return false;
  m_events.clear();
  for (int32_t i = 0; i < nOwned; ++i) m_events.push_back(std::make_unique<platform::Event>());
  m_bSynchronous = true;
  // The first BeginWrite does go through the wait, but attaching has set the events, so it passes.
  m_bPending = true;
  size_t nEvent = 0;
  for (CSPIn* p = m_pFirstInput; p; p = p->m_pNext)
    if (p->HasOwner()) p->SetSyncEvent(m_events[nEvent++].get());
  return true;
}

void CSPOut::LeaveSynchronous() {
  platform::CriticalSectionLock lock(m_lock);
  if (!m_bSynchronous) return;
  // Waiting with the lock held does not block the consumers, as Release takes only the input's own
  // lock. The links go before the events, to which the inputs hold plain pointers.
  WaitForReleases();
  for (CSPIn* p = m_pFirstInput; p; p = p->m_pNext) p->SetSyncEvent(nullptr);
  m_events.clear();
  m_bPending = false;
  m_bSynchronous = false;
}

void CSPOut::WaitForReleases() {
  if (!m_bPending) return;
  // Only the producer resets a released event, so waiting on each in turn
  // waits for all of them.
  for (auto& event : m_events) AwaitEvent(*event);
  m_bPending = false;
}

CSPOut* CSPOut::Lock() {
  if (m_bSynchronous) return nullptr;
  m_lock.Lock();
  // Checked again because the mode may have changed while this thread waited for the lock.
  if (!m_bSynchronous) return this;
  m_lock.Unlock();
  return nullptr;
}

void CSPOut::Unlock(bool bNotify) {
  if (m_bSynchronous) return;
  // Inputs are told before the lock is given back, so the list cannot change during the walk.
  if (bNotify)
    for (CSPIn* p = m_pFirstInput; p; p = p->m_pNext) p->NotifyNewData();
  m_lock.Unlock();
}

CSPOut* CSPOut::BeginWrite() {
  if (!m_bSynchronous) return this;
  // Waits before taking the lock, so that other inputs can still read or leave in the meantime.
  WaitForReleases();
  // Held until EndWrite, so that inputs without a link copy a whole value.
  m_lock.Lock();
  m_bWriting = true;
  return this;
}

void CSPOut::EndWrite() {
  // Without a matching BeginWrite the lock is not held, and unlocking it here would be an error.
  if (!m_bSynchronous || !m_bWriting) return;
  for (CSPIn* p = m_pFirstInput; p; p = p->m_pNext) p->NotifySyncData();
  m_bPending = true;
  m_bWriting = false;
  m_lock.Unlock();
}

CSPOut* CSPOut::WaitForData(platform::Event* pReady) {
  if (pReady) AwaitEvent(*pReady);
  return this;
}
