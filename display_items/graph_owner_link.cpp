/*
 * Passes a graph's messages, picture requests and busy counts on to the linked display, with a
 * neutral result when there is none. One mutex covers the display, the sender and the worker
 * count. It stays held during each forwarded call, so Set waits until that call is over; since the
 * mutex is not recursive, such a call must not come back into this link on the same thread.
 */
#include "display_items/graph_owner_link.h"

#include <algorithm>

void CGraphOwnerLink::Set(CGraphOwner* pOwner, const void* pSender) {
  std::lock_guard lock(m_lock);
  // Must run before m_pOwner is replaced: a display with 3 workers counted gets -3 here, and their
  // later ends find a count of 0.
  if (m_pOwner && m_nWorkers > 0) m_pOwner->ChangeBusyCount(-m_nWorkers);
  m_nWorkers = 0;
  m_pOwner = pOwner;
  m_pSender = pSender;
}

// The lock ends with the return, so the pointer may be unlinked while the caller still uses it.
CGraphOwner* CGraphOwnerLink::Get() const {
  std::lock_guard lock(m_lock);
  return m_pOwner;
}

void CGraphOwnerLink::Notify(uint32_t code, uintptr_t param) const {
  std::lock_guard lock(m_lock);
  if (m_pOwner) m_pOwner->PostOwnerNotification(m_pSender, code, param);
}

void CGraphOwnerLink::Notify(uint32_t code, shell_msg::Payload payload) const {
  std::lock_guard lock(m_lock);
  if (m_pOwner) m_pOwner->PostOwnerNotification(m_pSender, code, std::move(payload));
}

void CGraphOwnerLink::Log(std::wstring line) const {
  std::lock_guard lock(m_lock);
  if (m_pOwner) m_pOwner->PostOwnerLogLine(std::move(line));
}

std::wstring CGraphOwnerLink::GetPrintTitle(const wchar_t* own) const {
  std::lock_guard lock(m_lock);
  return m_pOwner ? m_pOwner->GetPrintTitle() : std::wstring(own);
}

std::unique_ptr<platform::MetafileWriter> CGraphOwnerLink::CreateDisplayPicture(int mode,
                                                                                platform::Size outputSize) const {
  std::lock_guard lock(m_lock);
  return m_pOwner ? m_pOwner->CreatePicture(mode, outputSize) : nullptr;
}

platform::Size CGraphOwnerLink::GetDisplayPictureSize() const {
  std::lock_guard lock(m_lock);
  return m_pOwner ? m_pOwner->GetPictureSize() : platform::Size{};
}

bool CGraphOwnerLink::IsClosing() const {
  std::lock_guard lock(m_lock);
  return m_pOwner && m_pOwner->IsClosing();
}

void CGraphOwnerLink::ChangeBusyCount(int delta) {
  std::lock_guard lock(m_lock);
  if (!m_pOwner) return;
  // The end of a worker counted out already when the link changed counts nothing.
  delta = std::max(delta, -m_nWorkers);
  // With 2 workers counted, -1 passes unchanged; with none counted, -1 was raised to 0 and the
  // display hears nothing.
  m_nWorkers += delta;
  if (delta != 0) m_pOwner->ChangeBusyCount(delta);
}

void CGraphOwnerLink::PostDataSetLoaded(const std::wstring& name) {
  Notify(shell_msg::kDataSetLoaded, shell_msg::SText{name});
}
