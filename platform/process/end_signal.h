#pragma once

#include <chrono>

namespace platform {

// The signal (SIGTERM, SIGINT, SIGHUP) that is ending the program, for the
// waits that have no limit of their own: a file's lock held by another
// program, queued sends to a peer. They look at it, or wait for it, and end
// at once, reporting what they leave undone. Set once; 0 while none came.
void SetEndSignal(int signal);
int GetEndSignal();
// Waits until the end signal has come or the time is up; true when it came.
bool WaitForEndSignal(std::chrono::milliseconds timeout);

}  // namespace platform
