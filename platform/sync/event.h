#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

// A signalled/non-signalled flag that threads wait on. A manual-reset event
// stays set until Reset(); an auto-reset event releases one waiter and clears.
class Event {
 public:
  enum class Reset { kManual, kAuto };

  explicit Event(Reset mode = Reset::kManual, bool initiallySet = false)
      : m_bManual(mode == Reset::kManual), m_bSet(initiallySet) {}
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void ResetEvent();
  bool IsSet() const;

  // Waits without time-out.
  void Wait();
  // Waits at most `milliseconds`; true when the event was set in time.
  bool WaitFor(uint32_t milliseconds);

 private:
  bool TakeLocked();

  const bool m_bManual;
  bool m_bSet;
  mutable std::mutex m_mutex;
  std::condition_variable m_cond;
};

}  // namespace platform
