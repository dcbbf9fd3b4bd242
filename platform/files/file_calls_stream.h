#pragma once

#include <cstdio>

namespace platform {

// A stdio stream that writes to fd and closes it through FileCalls(), so
// that each of its writes and its close meet the calls a test installed.
// Closing the stream closes fd. None, with errno set, where none can be made
// (fd then stays open).
FILE* OpenFileCallsStream(int fd);

}  // namespace platform
