#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

TEST(StartProcess, WaitsForExitCodeAndPassesArgumentsUnparsed) {
  int nValue = -1;
  // Each argument arrives as one word: no interpreter splits or expands it.
  ASSERT_TRUE(
      platform::StartProcess({L"sh", L"-c", L"test \"$1\" = 'a b;$HOME' && exit 3", L"x", L"a b;$HOME"}, true, nValue));
  EXPECT_EQ(nValue, 3);
  ASSERT_TRUE(platform::StartProcess({L"true"}, true, nValue));
  EXPECT_EQ(nValue, 0);
  ASSERT_TRUE(platform::StartProcess({L"sh", L"-c", L"kill -9 $$"}, true, nValue));
  EXPECT_EQ(nValue, 128 + 9);
}

TEST(StartProcess, ProgramsGetTheDefaultSigpipeWhenTheCallerIgnoresIt) {
  auto previous = std::signal(SIGPIPE, SIG_IGN);
  int nValue = -1;
  ASSERT_TRUE(platform::StartProcess({L"sh", L"-c", L"kill -s PIPE $$; exit 0"}, true, nValue));
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(nValue, 128 + SIGPIPE);
}

TEST(StartProcess, NotWaitingReturnsProcessId) {
  int nValue = 0;
  ASSERT_TRUE(platform::StartProcess({L"sh", L"-c", L"sleep 0.2; exit 5"}, false, nValue));
  EXPECT_GT(nValue, 0);
}

TEST(StartProcess, MissingProgramFailsWithErrno) {
  int nValue = 0;
  EXPECT_FALSE(platform::StartProcess({L"zeq-no-such-program-4711"}, true, nValue));
  EXPECT_EQ(nValue, ENOENT);
  EXPECT_FALSE(platform::StartProcess({}, true, nValue));
  EXPECT_FALSE(platform::StartProcess({L""}, false, nValue));
}

}  // namespace
