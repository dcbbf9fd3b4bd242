#include "platform/sync/thread_start.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "platform/memory/allocation_count.h"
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

// The seam refuses the one start it names, as the system would, and only it.
TEST(StartThread, TheStartNamedIsRefusedOnce) {
  std::wstring why;
  std::thread threads[3];
  const int before = ThreadStartsAsked();
  RefuseThreadStart(1);
  const bool started[] = {StartThread(threads[0], [] {}, why), StartThread(threads[1], [] {}, why),
                          StartThread(threads[2], [] {}, why)};
  EXPECT_TRUE(started[0]);
  EXPECT_FALSE(started[1]);
  EXPECT_TRUE(started[2]);
  EXPECT_FALSE(threads[1].joinable());
  EXPECT_EQ(why, L"cannot start a thread: " + ErrorText(EAGAIN));
  EXPECT_EQ(ThreadStartsAsked() - before, 3);
  for (std::thread& thread : threads)
    if (thread.joinable()) thread.join();
}

// A thread whose own state finds no memory is one the system cannot give:
// the start says so, and throws nothing else for a thread body's caller to
// miss.
TEST(StartThread, AThreadWhoseStateFindsNoMemoryCannotStart) {
  std::thread thread;
  std::wstring why;
  g_nAllocationsBeforeRefusal = 0;
  const bool started = StartThread(thread, [] {}, why);
  g_nAllocationsBeforeRefusal = -1;
  EXPECT_FALSE(started);
  EXPECT_FALSE(thread.joinable());
  EXPECT_EQ(why, L"cannot start a thread: " + ErrorText(ENOMEM));
}

}  // namespace
}  // namespace platform
