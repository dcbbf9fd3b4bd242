#include "app/lost_log_lines.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/memory/allocation_count.h"

namespace lost_log_lines_test {

std::string Told(int64_t nLines) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_TRUE(TellLostLogLines(fds[1], nLines));
  ::close(fds[1]);
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  return text;
}

// Said with memory refused throughout, as at the end of a run short of it.
TEST(LostLogLines, TheCountIsSaidInOneLineWithoutMemory) {
  g_bRefusalLasts = true;
  g_nAllocationsBeforeRefusal = 0;
  const std::string one = Told(1), many = Told(12345678901);
  g_nAllocationsBeforeRefusal = -1;
  g_bRefusalLasts = false;
  EXPECT_EQ(one, "zeq: 1 log line could not be written for lack of memory\n");
  EXPECT_EQ(many, "zeq: 12345678901 log lines could not be written for lack of memory\n");
}

}  // namespace lost_log_lines_test
