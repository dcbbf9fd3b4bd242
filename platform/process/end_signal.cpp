/*
 * Keeps the first nonzero signal number in one mutex-guarded record for the whole process and
 * wakes the threads waiting for it.
 */
#include "platform/process/end_signal.h"

#include <condition_variable>
#include <mutex>

namespace platform {
namespace {

struct SEndSignal {
  std::mutex lock;
  std::condition_variable came;
  int nSignal = 0;
};

SEndSignal& TheEndSignal() {
  static SEndSignal endSignal;
  return endSignal;
}

}  // namespace

// Locks a mutex, so call it from an ordinary thread, not inside a signal handler.
void SetEndSignal(int signal) {
  SEndSignal& endSignal = TheEndSignal();
  {
    std::lock_guard lock(endSignal.lock);
    if (endSignal.nSignal) return;
    endSignal.nSignal = signal;
  }
  endSignal.came.notify_all();
}

int GetEndSignal() {
  SEndSignal& endSignal = TheEndSignal();
  std::lock_guard lock(endSignal.lock);
  return endSignal.nSignal;
}

bool WaitForEndSignal(std::chrono::milliseconds timeout) {
  SEndSignal& endSignal = TheEndSignal();
  std::unique_lock lock(endSignal.lock);
  // The predicate is tested before sleeping, so a signal set earlier returns true at once.
  return endSignal.came.wait_for(lock, timeout, [&] { return endSignal.nSignal != 0; });
}

}  // namespace platform
