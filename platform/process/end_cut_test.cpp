#include "platform/process/end_cut.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

using namespace std::chrono_literals;

// The end cut holds for the whole process: each case runs in a child of
// its own, and says what went wrong by its exit code.
class EndCut : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The cut waits for a write under way, which finishes whole (a write
// nested in it too); a write that would begin after the cut never does,
// and one that would rather skip is told so.
TEST_F(EndCut, WaitsForWritesUnderWayAndLetsNoneBegin) {
  EXPECT_EXIT(
      {
        std::atomic<int> stage{0};
        std::thread under([&] {
          platform::CUncutWrite uncut;
          stage = 1;
          while (!platform::IsEndCut()) std::this_thread::sleep_for(1ms);
          std::this_thread::sleep_for(200ms);
          platform::CUncutWrite nested;
          stage = 2;
        });
        while (stage != 1) std::this_thread::sleep_for(1ms);
        std::atomic<bool> began{false};
        std::thread later([&] {
          while (!platform::IsEndCut()) std::this_thread::sleep_for(1ms);
          platform::CUncutWrite uncut;
          began = true;
        });
        later.detach();
        if (!platform::BeginEndCut(30s)) std::_Exit(1);
        if (stage != 2) std::_Exit(2);
        std::this_thread::sleep_for(200ms);
        if (began) std::_Exit(3);
        platform::CUncutWrite own;  // the cutting thread's own writes go on
        std::thread skipping([] { std::_Exit(platform::CUncutWrite(std::try_to_lock).owns() ? 4 : 0); });
        skipping.join();
        under.join();
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(0), "");
}

// A write that does not end holds the cut only up to its limit.
TEST_F(EndCut, GivesUpOnAWriteThatDoesNotEnd) {
  EXPECT_EXIT(
      {
        std::thread stuck([] {
          platform::CUncutWrite uncut;
          std::this_thread::sleep_for(1h);
        });
        stuck.detach();
        std::this_thread::sleep_for(50ms);
        const auto start = std::chrono::steady_clock::now();
        const bool none = platform::BeginEndCut(200ms);
        const auto took = std::chrono::steady_clock::now() - start;
        std::_Exit(!none && took >= 200ms && took < 20s ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The steps of each phase run in the order they were added, without those
// removed; the list, taken at the bound, stays taken after the writes.
TEST_F(EndCut, RunsTheStepsLeftOfEachPhase) {
  EXPECT_EXIT(
      {
        using enum platform::EEndCutPhase;
        std::string ran;
        platform::AddEndCutStep([&] { ran += 'a'; });
        const int b = platform::AddEndCutStep([&] { ran += 'b'; });
        platform::AddEndCutStep([&] { ran += 'B'; }, kAtBound);
        platform::AddEndCutStep([&] { ran += 'c'; });
        platform::AddEndCutStep([&] { ran += 'C'; }, kAtBound);
        platform::RemoveEndCutStep(b);
        platform::RunEndCutSteps(kAtBound);
        platform::BeginEndCut(1s);
        platform::RunEndCutSteps(kAfterWrites);
        std::_Exit(ran == "BCac" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without a cut a write costs its two atomic operations and nests freely.
TEST(UncutWrite, NestsAndOwnsWithoutACut) {
  platform::CUncutWrite outer;
  platform::CUncutWrite inner(std::try_to_lock);
  EXPECT_TRUE(outer.owns());
  EXPECT_TRUE(inner.owns());
  EXPECT_FALSE(platform::IsEndCut());
}
