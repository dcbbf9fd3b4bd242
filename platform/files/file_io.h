#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Whole transfers on a file descriptor, retried over interruptions and
// partial transfers. false (errno set, or 0 at the end of the file) when
// not every byte moved. A descriptor that does not block (a device, a FIFO
// or a pipe opened so) is waited for while it takes no more; the program's
// end signal ends that wait (false, errno EINTR), so that a reader that
// stops reading never holds the program's end.
[[nodiscard]] bool WriteAll(int fd, std::string_view bytes);
// Reads at the offset without moving the descriptor's position.
bool ReadAllAt(int fd, int64_t offset, char* buffer, size_t n);
// Reads a stream (a device, a FIFO, a pipe) to its end and appends what it
// gives to bytes: a FIFO is read until its writers have closed it, and one
// that no writer has opened yet is waited for. The end signal ends the
// read (false, errno EINTR); more than limit bytes fail it (errno EFBIG),
// so that a device without an end (/dev/zero) is not read for ever.
bool ReadStreamToEnd(int fd, std::string& bytes, size_t limit);

}  // namespace platform
