#include "platform/process/process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <future>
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

// A file name's byte that is not UTF-8 reaches the program as that byte;
// a character that stands for no byte starts nothing.
TEST(StartProcess, ANameArrivesByteForByte) {
  int nValue = -1;
  ASSERT_TRUE(platform::StartProcess(
      {L"sh", L"-c", L"test \"$1\" = \"$(printf 'caf\\351\\\\x')\" && exit 4", L"x", L"caf\xDCE9\\x"}, true, nValue));
  EXPECT_EQ(nValue, 4);
  EXPECT_FALSE(platform::StartProcess({L"echo", std::wstring(1, wchar_t(0xD800))}, true, nValue));
  EXPECT_EQ(nValue, EILSEQ);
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

// The signal reaches the programs waited for, whether they started before
// it or after; a program not waited for runs on. In a process of its own:
// the signal holds for the rest of the process.
void SignalWaitedProgramsThenExit() {
  auto waited = std::async(std::launch::async, [] {
    int nValue = -1;
    return platform::StartProcess({L"sleep", L"30"}, true, nValue) ? nValue : -1;
  });
  int nFree = 0;
  if (!platform::StartProcess({L"sleep", L"30"}, false, nFree)) std::exit(1);
  platform::SignalWaitedPrograms(SIGTERM);
  if (waited.get() != 128 + SIGTERM) std::exit(2);
  int nLater = -1;
  if (!platform::StartProcess({L"sleep", L"30"}, true, nLater) || nLater != 128 + SIGTERM) std::exit(3);
  const bool bFreeRuns = ::kill(nFree, 0) == 0;
  ::kill(nFree, SIGKILL);
  std::exit(bFreeRuns ? 0 : 4);
}

TEST(StartProcess, ASignalEndsTheProgramsWaitedForOnly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, without the reapers of other tests
  EXPECT_EXIT(SignalWaitedProgramsThenExit(), testing::ExitedWithCode(0), "");
}

TEST(StartProcess, MissingProgramFailsWithErrno) {
  int nValue = 0;
  EXPECT_FALSE(platform::StartProcess({L"zeq-no-such-program-4711"}, true, nValue));
  EXPECT_EQ(nValue, ENOENT);
  EXPECT_FALSE(platform::StartProcess({}, true, nValue));
  EXPECT_FALSE(platform::StartProcess({L""}, false, nValue));
}

}  // namespace
