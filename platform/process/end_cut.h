#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

// A write that would be left broken if the program were cut short in its
// middle: a file rewritten in place or not yet renamed over its target,
// blocks moved within a file, a header that must agree with the data. The
// end that a signal forces once its bound has passed (the end cut) waits
// for every such write under way and lets none begin after it: a thread
// that would begin one then waits for the process's end. A write inside
// another one of the same thread belongs to it and never waits. Costs two
// atomic operations while no end is cut.
class CUncutWrite {
 public:
  CUncutWrite();
  // Does not wait: owns() is false when the end cut has begun, and the
  // caller leaves the write to the end (a header the end makes true).
  explicit CUncutWrite(std::try_to_lock_t);
  ~CUncutWrite();
  CUncutWrite(const CUncutWrite&) = delete;
  CUncutWrite& operator=(const CUncutWrite&) = delete;

  bool owns() const { return m_bOwns; }

 private:
  bool Begin(bool bWait);

  bool m_bOwns = false;
};

// The end cut: from now on no uncut write begins (outside those under way);
// waits until none is under way, at most `limit`. True when none is. Any
// thread, once.
bool BeginEndCut(std::chrono::milliseconds limit);
bool IsEndCut();

// What the end cut does before the process ends, after the writes under
// way are done: temporary files removed, headers made true, buffered log
// lines written. Or, at the bound, before it waits for those writes (whose
// end may let what was stuck go on): what was under way then read. Each
// step is added by what owns the state it finishes and removed before that
// state goes; steps run in the order they were added, in the thread that
// cuts, and must take no lock a stopped thread may hold for good
// (try-locks with a limit).
enum class EEndCutPhase { kAtBound, kAfterWrites };
int AddEndCutStep(std::function<void()> step, EEndCutPhase phase = EEndCutPhase::kAfterWrites);
void RemoveEndCutStep(int id);
// The steps of the phase; the first call takes the steps' list for good.
void RunEndCutSteps(EEndCutPhase phase = EEndCutPhase::kAfterWrites);

// For the steps: takes the lock unless another holds it for `limit`.
template <class Lockable>
bool TryLockWithin(Lockable& lock, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace platform
