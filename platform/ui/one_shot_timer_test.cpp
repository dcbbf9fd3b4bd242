#include "platform/ui/one_shot_timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/memory/allocation_count.h"
#include "platform/memory/allocation_probe.h"
#include "platform/ui/event_loop_test_support.h"

namespace {

using platform::OneShotTimer;
using platform::RunEventLoopUntil;

constexpr int kInterval = 5;

// Lets several intervals pass: long enough to see a call that should not
// come, most of the time; a call that should come is waited for.
void LetIntervalsPass() { RunEventLoopUntil([] { return false; }, std::chrono::milliseconds(6 * kInterval)); }

// A start while it is due makes no second call; each start after the call
// makes one more.
TEST(OneShotTimer, CallsOncePerStart) {
  int nCalls = 0;
  OneShotTimer timer(kInterval, [&] { ++nCalls; });
  timer.Start();
  timer.Start();
  ASSERT_TRUE(RunEventLoopUntil([&] { return nCalls == 1; }));
  LetIntervalsPass();
  EXPECT_EQ(nCalls, 1);
  timer.Start();
  ASSERT_TRUE(RunEventLoopUntil([&] { return nCalls == 2; }));
}

// A start that memory refuses anywhere, in Qt too, throws and leaves no
// timer behind, not even once the timer object is gone; the next start
// holds. A timer goes with its object.
TEST(OneShotTimer, AStartMemoryRefusesLeavesNoTimer) {
  for (int64_t n = 0;; ++n) {
    SCOPED_TRACE(n);
    int nCalls = 0;
    auto timer = std::make_unique<OneShotTimer>(kInterval, [&] { ++nCalls; });
    bool bThrew = false;
    g_nAllocationsBeforeRefusal = n;
    try {
      timer->Start();
    } catch (const std::bad_alloc&) {
      bThrew = true;
    }
    const bool bRefused = g_nAllocationsBeforeRefusal < 0;
    g_nAllocationsBeforeRefusal = -1;
    ASSERT_EQ(bThrew, bRefused);
    if (bThrew)
      LetIntervalsPass();
    else
      ASSERT_TRUE(RunEventLoopUntil([&] { return nCalls == 1; }));
    EXPECT_EQ(nCalls, bThrew ? 0 : 1);
    timer->Start();
    timer.reset();
    LetIntervalsPass();  // a timer left behind would fire at the freed object
    EXPECT_EQ(nCalls, bThrew ? 0 : 1);
    if (!bRefused) break;
  }
  platform::RefuseAllocations(platform::EAllocationSite::kTimer, 1);
  int nCalls = 0;
  OneShotTimer timer(kInterval, [&] { ++nCalls; });
  EXPECT_THROW(timer.Start(), std::bad_alloc);
  LetIntervalsPass();
  EXPECT_EQ(nCalls, 0);
}

}  // namespace
