#pragma once

#include <QCoreApplication>
#include <chrono>
#include <functional>

namespace platform {

// Runs the calling thread's event loop until `done` or until `limit` has
// passed, so that a test never waits without bound; whether `done` came.
inline bool RunEventLoopUntil(const std::function<bool()>& done,
                              std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

}  // namespace platform
