#include "platform/files/file_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_calls.h"
#include "platform/process/end_signal.h"

namespace platform {
namespace {

// How long a wait for a stream looks away from the end signal.
constexpr int kStreamWaitSliceMs = 50;
// What one read of a stream takes at most.
constexpr size_t kStreamBlock = size_t{1} << 16;

// Waits until the descriptor is ready for the events, or has an error or
// hang-up that the next transfer reports; false (errno EINTR) when the end
// signal came first, or with poll's errno.
bool WaitUntilReady(int fd, short events) {
  for (;;) {
    if (GetEndSignal()) {
      errno = EINTR;
      return false;
    }
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, kStreamWaitSliceMs);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = FileCalls().Write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitUntilReady(fd, POLLOUT)) return false;
      continue;
    }
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReadAllAt(int fd, int64_t offset, char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = FileCalls().ReadAt(fd, buffer + done, n - done,
                                     static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      errno = 0;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}

// Waiting before each read keeps a descriptor that blocks from blocking,
// and lets a FIFO that no writer has opened yet (whose read would give its
// end at once where it does not block) wait for one.
bool ReadStreamToEnd(int fd, std::string& bytes, size_t limit) {
  char block[kStreamBlock];
  for (;;) {
    if (!WaitUntilReady(fd, POLLIN)) return false;
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return false;
    }
    if (bytes.size() + static_cast<size_t>(got) > limit) {
      errno = EFBIG;
      return false;
    }
    bytes.append(block, static_cast<size_t>(got));
  }
}

}  // namespace platform
