#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <utility>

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

TEST(StartProcess, ProgramsGetTheDefaultSignalsTheCallerIgnores) {
  for (const auto& [signal, name] : {std::pair{SIGPIPE, L"PIPE"}, std::pair{SIGXFSZ, L"XFSZ"}}) {
    auto previous = std::signal(signal, SIG_IGN);
    int nValue = -1;
    ASSERT_TRUE(
        platform::StartProcess({L"sh", L"-c", std::wstring(L"kill -s ") + name + L" $$; exit 0"}, true, nValue));
    std::signal(signal, previous);
    EXPECT_EQ(nValue, 128 + signal) << signal;
  }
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
