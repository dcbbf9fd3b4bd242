#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Whole transfers on a file descriptor, retried over interruptions and
// partial transfers. false (errno set, or 0 at the end of the file) when
// not every byte moved.
bool WriteAll(int fd, std::string_view bytes);
// Reads at the offset without moving the descriptor's position.
bool ReadAllAt(int fd, int64_t offset, char* buffer, size_t n);

}  // namespace platform
