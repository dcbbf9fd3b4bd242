/*
 * Implements the reading end of a port link. An unconnected input reads its constant; a connected
 * one reads its source, either as a snapshot taken under the source's lock or, with a synchronous
 * link, directly after a hand-over. The link works with two events: the source sets ready through
 * NotifySyncData, and the consumer answers with released through Release.
 */
#include "shell/values/sp_in.h"

#include "shell/values/sp_out.h"

CSPIn::~CSPIn() {
  // A synchronous source cannot let go of an input it still lists, so a dying
  // input leaves it regardless. Its released event is set first, so that a
  // producer waiting for it (perhaps under the source's lock) goes on.
  if (m_pOwnerLock) {
    platform::CriticalSectionLock lock(*m_pOwnerLock);
    if (m_pReady) m_pReleased->Set();
  }
  // The source's lock is held over both steps and DropInput takes it again, so it must allow
  // re-entry. DropInput is used because RemoveInput does nothing while the source is synchronous.
  if (CSPOut* pSource = m_pSource) {
    platform::CriticalSectionLock lock(pSource->m_lock);
    DropSyncLink(false);
    pSource->DropInput(this);
  }
  DropSyncLink(false);
  m_pOwnerLock.reset();
  m_constant.Reset();
}

bool CSPIn::SetOwner(IPortListener* pOwner) {
  if (m_pOwner || !pOwner) return false;
  m_pOwnerLock = std::make_unique<platform::CriticalSection>();
  m_pOwner = pOwner;
  return true;
}

// AddInput refuses silently, so the result is read from the link itself.
bool CSPIn::Connect(CSPOut* pOutput) {
  Disconnect();
  if (!m_pSource && pOutput) pOutput->AddInput(this);
  return IsConnected();
}

bool CSPIn::Disconnect() {
  if (CSPOut* pSource = m_pSource) {
    pSource->RemoveInput(this);
    if (!IsConnected()) TellDisconnected();
  } else {
    ResetConstant();
  }
  return !IsConnected();
}

bool CSPIn::SetConstant(double value) {
  if (!Disconnect()) return false;
  m_constant.SetScalar(value);
  return true;
}

bool CSPIn::SetConstantString(const std::wstring& text) {
  if (!Disconnect()) return false;
  m_constant.SetString(text);
  return true;
}

const CShellData* CSPIn::GetData() {
  std::unique_lock<platform::CriticalSection> ownerLock;
  if (m_pOwnerLock) ownerLock = std::unique_lock(*m_pOwnerLock);
  CSPOut* pSource = m_pSource;
  if (!pSource) return &m_constant;
  // The wait runs with the owner lock held, which keeps the events alive meanwhile; DropSyncLink
  // therefore sets them before it asks for that lock.
  if (m_pReady) return pSource->WaitForData(m_pReady.get()) ? &pSource->m_value : nullptr;
  platform::CriticalSectionLock sourceLock(pSource->m_lock);
  m_snapshot = pSource->m_value;
  return &m_snapshot;
}

void CSPIn::Release() {
  if (!m_pOwnerLock) return;
  platform::CriticalSectionLock lock(*m_pOwnerLock);
  if (!m_pReady) return;
  // Ready must be reset first. Once released is set the producer may hand over the next block, and
  // a later reset would wipe out that signal.
  m_pReady->ResetEvent();
  m_pReleased->Set();
}

const CShellData* CSPIn::LockSource() {
  if (!m_pSource) return nullptr;
  CSPOut* pSource = m_pSource->Lock();
  return pSource ? &pSource->m_value : nullptr;
}

void CSPIn::UnlockSource(bool bClearNewData) {
  if (!m_pSource || m_pSource->IsSynchronous()) return;
  // Cleared while the source's lock is still held, so no write can be counted in between and lost.
  if (bClearNewData) m_nNewData = 0;
  m_pSource->Unlock(false);
}

void CSPIn::NotifyNewData() {
  ++m_nNewData;
  TellOwner(PortChange::kNewData);
}

void CSPIn::NotifySyncData() {
  if (m_pReady) {
    // Released is reset before ready is set; otherwise a quick consumer's release could be erased
    // and the producer would wait forever.
    m_pReleased->ResetEvent();
    m_pReady->Set();
  }
  TellOwner(PortChange::kHandedOver);
}

bool CSPIn::SetSyncEvent(platform::Event* pReleased) {
  if (!m_pOwnerLock) return false;
  if (pReleased && !m_pReady) {
    AttachSyncEvent(pReleased);
    return true;
  }
  if (!pReleased && m_pReady) {
    DetachSyncEvent();
    return true;
  }
  return false;
}

void CSPIn::AttachSyncEvent(platform::Event* pReleased) {
  if (!m_pOwnerLock || !pReleased) return;
  {
    platform::CriticalSectionLock lock(*m_pOwnerLock);
    m_pReleased = pReleased;
    m_pReady = std::make_unique<platform::Event>();
    m_pReleased->Set();  // the producer's first wait passes at once
  }
  TellOwner(PortChange::kLinked);
}

void CSPIn::DetachSyncEvent() { DropSyncLink(true); }

void CSPIn::DropSyncLink(bool bTellOwner) {
  if (!m_pReady) return;
  // Free a waiting consumer and the producer before taking the owner lock,
  // which a waiting consumer holds.
  m_pReady->Set();
  m_pReleased->Set();
  {
    // Getting the lock means that no consumer is still inside GetData or Release, so the event can
    // be destroyed.
    platform::CriticalSectionLock lock(*m_pOwnerLock);
    m_pReady.reset();
    m_pReleased = nullptr;
  }
  if (bTellOwner) TellOwner(PortChange::kUnlinked);
}
