/*
 * Keeps an owner token and a depth under a mutex held only for each call, so an item can stay
 * locked while no thread holds m_mutex. Blocked callers sleep on m_cond until the depth falls to
 * 0.
 */
#include "platform/sync/item_lock.h"

#include <chrono>

namespace platform {

// The caller holds m_mutex. As a wait predicate it tests and takes in one step, so no other owner
// can slip in between.
bool ItemLock::TakeLocked(Owner owner) {
  if (m_nDepth != 0 && m_owner != owner) return false;
  m_owner = owner;
  ++m_nDepth;
  return true;
}

void ItemLock::Lock(Owner owner) {
  std::unique_lock lock(m_mutex);
  m_cond.wait(lock, [&] { return TakeLocked(owner); });
}

bool ItemLock::TryLock(Owner owner) {
  std::lock_guard lock(m_mutex);
  return TakeLocked(owner);
}

bool ItemLock::LockFor(Owner owner, uint32_t milliseconds) {
  std::unique_lock lock(m_mutex);
  return m_cond.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [&] { return TakeLocked(owner); });
}

bool ItemLock::Unlock(Owner owner) {
  std::lock_guard lock(m_mutex);
  if (m_nDepth == 0 || m_owner != owner) return false;
  if (--m_nDepth == 0) {
    m_owner = 0;
    // Wakes all, since several threads may be waiting for the same owner and each can then take a
    // level.
    m_cond.notify_all();
  }
  return true;
}

uint32_t ItemLock::Release(Owner owner) {
  std::lock_guard lock(m_mutex);
  if (m_nDepth == 0 || m_owner != owner) return 0;
  uint32_t depth = m_nDepth;
  m_nDepth = 0;
  m_owner = 0;
  m_cond.notify_all();
  return depth;
}

ItemLock::Owner ItemLock::GetOwner() const {
  std::lock_guard lock(m_mutex);
  return m_owner;
}

uint32_t ItemLock::GetDepth() const {
  std::lock_guard lock(m_mutex);
  return m_nDepth;
}

}  // namespace platform
