#include "platform/ui/event_loop_test_support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Work that waits until the event loop of the thread that made it has run
// a call it posted there, as a shell waits for a window to answer.
void AskTheLoop() {
  std::atomic<bool> answered = false;
  QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { answered = true; });
  while (!answered) std::this_thread::sleep_for(1ms);
}

// The failures a served thread reports, made and left in the ways a test
// makes and leaves it.
struct SServedCase {
  const char* name;
  std::chrono::steady_clock::duration limit;
  bool joined;  // false: the test left before its Join
  int failures;
};
void PrintTo(const SServedCase& c, std::ostream* os) { *os << c.name; }

class ServedThreadCases : public testing::TestWithParam<SServedCase> {};

// A limit of nothing passes before the loop has run once, so work that
// waits on the loop always outlasts it, and then needs the loop served to
// end at all.
TEST_P(ServedThreadCases, ServesTheLoopUntilTheWorkEndsAndFailsPastTheLimit) {
  const SServedCase& c = GetParam();
  testing::TestPartResultArray failures;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    std::optional<platform::ServedThread> worker(std::in_place, AskTheLoop, c.limit);
    if (c.joined) {
      worker->Join();
      EXPECT_TRUE(worker->HasEnded());
    }
  }
  ASSERT_EQ(failures.size(), c.failures);
  if (c.failures) {
    EXPECT_NE(std::string(failures.GetTestPartResult(0).message()).find("still waiting after 0 s"), std::string::npos)
        << failures.GetTestPartResult(0).message();
  }
}

INSTANTIATE_TEST_SUITE_P(EventLoop, ServedThreadCases,
                         testing::Values(SServedCase{"JoinedWithinTheLimit", platform::kServedWaitLimit, true, 0},
                                         SServedCase{"JoinedPastTheLimit", 0s, true, 1},
                                         SServedCase{"LeftPastTheLimit", 0s, false, 1}),
                         [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
