#include "app/lost_log_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/memory/allocation_count.h"

namespace lost_log_lines_test {

// What the line says for nLines, said with memory refused throughout, as
// at the end of a run short of it.
std::string Told(int64_t nLines) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  g_bRefusalLasts = true;
  g_nAllocationsBeforeRefusal = 0;
  const bool bTold = TellLostLogLines(fds[1], nLines);
  g_nAllocationsBeforeRefusal = -1;
  g_bRefusalLasts = false;
  EXPECT_TRUE(bTold);
  ::close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  return text;
}

TEST(LostLogLines, TheCountIsSaidInOneLineWithoutMemory) {
  EXPECT_EQ(Told(1), "zeq: 1 log line could not be written for lack of memory\n");
  EXPECT_EQ(Told(12345678901), "zeq: 12345678901 log lines could not be written for lack of memory\n");
}

}  // namespace lost_log_lines_test
