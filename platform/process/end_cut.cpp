#include "platform/process/end_cut.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// The count of uncut writes under way, and the end cut's bit.
constexpr uint32_t kCut = 1u << 31;
std::atomic<uint32_t> g_state{0};
// The uncut writes this thread is inside (the thread that cuts counts as
// inside one, so that what its steps write never waits for itself).
thread_local int t_nDepth = 0;

// A thread that may not begin its write waits for the process's end; a
// second signal still takes its default action meanwhile.
[[noreturn]] void WaitForTheEnd() {
  for (;;) ::pause();
}

struct SStep {
  int nId;
  EEndCutPhase ePhase;
  std::function<void()> step;
};

struct SSteps {
  std::mutex lock;
  std::vector<SStep> steps;
  int nNextId = 0;
};

// Never destroyed: the end may be cut while the process's statics go.
SSteps& Steps() {
  static SSteps* steps = new SSteps;
  return *steps;
}

// How long the end waits for the steps' list: only adding and removing
// hold it, briefly.
constexpr std::chrono::milliseconds kStepsLockLimit{500};

}  // namespace

CUncutWrite::CUncutWrite() { m_bOwns = Begin(true); }

CUncutWrite::CUncutWrite(std::try_to_lock_t) { m_bOwns = Begin(false); }

CUncutWrite::~CUncutWrite() {
  if (m_bOwns && --t_nDepth == 0) g_state.fetch_sub(1, std::memory_order_release);
}

bool CUncutWrite::Begin(bool bWait) {
  if (t_nDepth > 0) {
    ++t_nDepth;
    return true;
  }
  // One read-modify-write both counts the write in and sees the cut: the
  // cutting thread sets its bit before it reads the count, so either it
  // sees this write or this write sees the cut.
  if (g_state.fetch_add(1, std::memory_order_acq_rel) & kCut) {
    g_state.fetch_sub(1, std::memory_order_release);
    if (!bWait) return false;
    WaitForTheEnd();
  }
  t_nDepth = 1;
  return true;
}

bool BeginEndCut(std::chrono::milliseconds limit) {
  g_state.fetch_or(kCut, std::memory_order_acq_rel);
  ++t_nDepth;
  const Clock::time_point deadline = Clock::now() + limit;
  while ((g_state.load(std::memory_order_acquire) & ~kCut) != 0) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool IsEndCut() { return (g_state.load(std::memory_order_acquire) & kCut) != 0; }

int AddEndCutStep(std::function<void()> step, EEndCutPhase phase) {
  SSteps& steps = Steps();
  std::lock_guard lock(steps.lock);
  steps.steps.push_back({steps.nNextId, phase, std::move(step)});
  return steps.nNextId++;
}

void RemoveEndCutStep(int id) {
  SSteps& steps = Steps();
  std::lock_guard lock(steps.lock);
  std::erase_if(steps.steps, [id](const SStep& step) { return step.nId == id; });
}

void RunEndCutSteps(EEndCutPhase phase) {
  SSteps& steps = Steps();
  // Held to the process's end: a step's owner that would remove it now
  // waits instead of taking away what the step finishes.
  static const bool s_bHeld = TryLockWithin(steps.lock, kStepsLockLimit);
  if (!s_bHeld) return;
  // A step that fails (no memory for its line, as a rule) keeps neither
  // the others nor the end from coming.
  for (SStep& step : steps.steps) {
    if (step.ePhase != phase) continue;
    try {
      step.step();
    } catch (...) {
    }
  }
}

}  // namespace platform
