/*
 * Formats the line on the stack, then repeats write until every byte is out.
 */
#include "app/lost_log_lines.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

bool TellLostLogLines(int fd, int64_t nLines) noexcept {
  // The longest count, 20 characters, makes 76 bytes, so nothing is cut.
  char line[96];
  const int nLength = std::snprintf(line, sizeof line, "zeq: %lld log %s could not be written for lack of memory\n",
                                    static_cast<long long>(nLines), nLines == 1 ? "line" : "lines");
  if (nLength <= 0) return false;
  for (int nDone = 0; nDone < nLength;) {
    const ssize_t nWritten = ::write(fd, line + nDone, static_cast<size_t>(nLength - nDone));
    // Interrupted before any byte went out: the same rest is tried again.
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) return false;
    nDone += static_cast<int>(nWritten);
  }
  return true;
}
