#include "platform/files/file_calls_stream.h"

#include <cerrno>
#include <cstdint>

#include "platform/files/file_calls.h"

namespace platform {
namespace {

int DescriptorOf(void* cookie) { return static_cast<int>(reinterpret_cast<intptr_t>(cookie)); }

// stdio takes an answer short of n as the failure, errno as its reason; a
// write the system cut short goes on where it stopped.
ssize_t WriteThroughCalls(void* cookie, const char* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t written = FileCalls().Write(DescriptorOf(cookie), buffer + done, n - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(written);
  }
  return static_cast<ssize_t>(done);
}

int CloseThroughCalls(void* cookie) { return FileCalls().Close(DescriptorOf(cookie)); }

}  // namespace

FILE* OpenFileCallsStream(int fd) {
  const cookie_io_functions_t functions{nullptr, &WriteThroughCalls, nullptr, &CloseThroughCalls};
  return ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(fd)), "w", functions);
}

}  // namespace platform
