#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace platform {

// A recursive mutex owned by the thread that took it; waits without time-out
// unless one is given.
class Mutex {
 public:
  void Lock() { m_mutex.lock(); }
  bool TryLock() { return m_mutex.try_lock(); }
  bool LockFor(uint32_t milliseconds) {
    return m_mutex.try_lock_for(std::chrono::milliseconds(milliseconds));
  }
  void Unlock() { m_mutex.unlock(); }

 private:
  std::recursive_timed_mutex m_mutex;
};

}  // namespace platform
