#include "app/log_echo.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace log_echo_test {

// A stream whose reader went away, as `zeq f.zeq | head` leaves it.
FILE* ClosedPipe() {
  int fds[2];
  if (pipe(fds) != 0) return nullptr;
  close(fds[0]);
  return fdopen(fds[1], "w");
}

// Where the failure shows (the write of an unbuffered stream, or the flush
// of a buffered one), it is taken once, and a closed pipe is none.
TEST(LogEcho, TellsTheFirstFailedWriteOrFlushOnceButNotAClosedPipe) {
  std::signal(SIGPIPE, SIG_IGN);  // as the program has it
  struct SCase {
    const char* pszName;
    FILE* pStream;
    bool bBuffered;
    int nFailure;
  };
  const SCase cases[] = {
      {"full disk, buffered", std::fopen("/dev/full", "w"), true, ENOSPC},
      {"full disk, unbuffered", std::fopen("/dev/full", "w"), false, ENOSPC},
      {"closed pipe", ClosedPipe(), true, 0},
      {"closed pipe, unbuffered", ClosedPipe(), false, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    ASSERT_NE(c.pStream, nullptr);
    if (!c.bBuffered) std::setvbuf(c.pStream, nullptr, _IONBF, 0);
    LogEcho echo(c.pStream);
    echo.Write("one");
    if (c.bBuffered) {
      EXPECT_EQ(echo.TakeFailure(), 0);  // nothing has left yet
    }
    echo.Flush();
    EXPECT_EQ(echo.TakeFailure(), c.nFailure);
    echo.Write("two");
    echo.Flush();
    EXPECT_EQ(echo.TakeFailure(), 0);  // told once; the stream is given up
    std::fclose(c.pStream);
  }
}

}  // namespace log_echo_test
