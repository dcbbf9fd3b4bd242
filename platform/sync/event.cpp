#include "platform/sync/event.h"

#include <chrono>

namespace platform {

void Event::Set() {
  // Notified under the lock: a waiter that then frees the event (a start
  // signal on its stack) cannot do so while the notification still runs.
  std::lock_guard lock(m_mutex);
  m_bSet = true;
  if (m_bManual)
    m_cond.notify_all();
  else
    m_cond.notify_one();
}

void Event::ResetEvent() {
  std::lock_guard lock(m_mutex);
  m_bSet = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(m_mutex);
  return m_bSet;
}

bool Event::TakeLocked() {
  if (!m_bSet) return false;
  if (!m_bManual) m_bSet = false;
  return true;
}

void Event::Wait() {
  std::unique_lock lock(m_mutex);
  m_cond.wait(lock, [this] { return m_bSet; });
  TakeLocked();
}

bool Event::WaitFor(uint32_t milliseconds) {
  std::unique_lock lock(m_mutex);
  if (!m_cond.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bSet; }))
    return false;
  return TakeLocked();
}

}  // namespace platform
