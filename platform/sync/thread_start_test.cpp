#include "platform/sync/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/sync/thread_refusal_test_support.h"

namespace platform {
namespace {

TEST(StartThread, RunsTheThreadOrSaysWhyNoneCame) {
  std::thread thread;
  std::wstring why;
  std::atomic<bool> ran{false};
  ASSERT_TRUE(StartThread(thread, [&ran] { ran = true; }, why));
  thread.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(why, L"");

  CNoNewThreads none;
  if (none.Refusal() == 0) GTEST_SKIP() << "threads start here whatever stack they ask for";
  EXPECT_FALSE(StartThread(thread, [] {}, why));
  EXPECT_FALSE(thread.joinable());
  EXPECT_EQ(why, L"cannot start a thread: " + ErrorText(none.Refusal()));
}

}  // namespace
}  // namespace platform
