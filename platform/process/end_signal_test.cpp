#include "platform/process/end_signal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <future>

using namespace std::chrono_literals;

// The end signal is set once for the whole process: each case runs in a
// child of its own.
TEST(EndSignal, AWaiterWakesAtTheSignalAndTheFirstSignalStays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (platform::GetEndSignal() != 0 || platform::WaitForEndSignal(10ms)) std::exit(1);
        auto waiter = std::async(std::launch::async, [] { return platform::WaitForEndSignal(60s); });
        platform::SetEndSignal(SIGTERM);
        platform::SetEndSignal(SIGINT);
        const bool woke = waiter.wait_for(5s) == std::future_status::ready && waiter.get();
        std::exit(woke && platform::GetEndSignal() == SIGTERM ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}
