#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <utility>

namespace platform {

// Where a test helper was called from, named in its failures. Not
// std::source_location, which not every compiler of the build has; the
// builtins in a default argument name the caller's line, as it does.
struct SCallSite {
  static SCallSite Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) { return {file, line}; }
  const char* m_pFile;
  int m_nLine;
};

// How long a test waits on the calling thread's event loop for a condition
// before it gives up.
inline constexpr std::chrono::seconds kEventLoopLimit{30};

// How long a wait that is served to its end (below) may take before the
// test fails: more than the heaviest work of a test takes under
// ThreadSanitizer with six test programs on two busy cores (an hour of
// samples through a synchronous link takes over two minutes there), less
// than a test program's bound.
inline constexpr std::chrono::minutes kServedWaitLimit{5};

// Runs the calling thread's event loop until `done` or until `limit` has
// passed, so that a test never waits without bound; whether `done` came.
inline bool RunEventLoopUntil(const std::function<bool()>& done,
                              std::chrono::steady_clock::duration limit = kEventLoopLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// Runs the calling thread's event loop until `done`, however long that
// takes: what the test waits for may itself wait on this loop, so giving up
// at a limit and then waiting for it otherwise (a join) would hang. Past the
// limit the test fails at `where`, and the loop is served on.
inline void ServeEventLoopUntil(const std::function<bool()>& done,
                                std::chrono::steady_clock::duration limit = kServedWaitLimit,
                                SCallSite where = SCallSite::Here()) {
  if (RunEventLoopUntil(done, limit)) return;
  ADD_FAILURE_AT(where.m_pFile, where.m_nLine)
      << "still waiting after " << std::chrono::duration<double>(limit).count()
      << " s; serving the event loop on until the wait ends";
  while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// Work in a thread of its own, as a shell runs, that may wait on the event
// loop of the thread that made it (a request to a window, a synchronous
// link to a graph). Join, and the destructor where the test left early,
// serve that loop until the work has ended.
class ServedThread {
 public:
  explicit ServedThread(std::function<void()> work, std::chrono::steady_clock::duration limit = kServedWaitLimit,
                        SCallSite where = SCallSite::Here())
      : m_limit(limit), m_where(where), m_thread([this, work = std::move(work)] {
          work();
          m_bEnded = true;
        }) {}
  ServedThread(const ServedThread&) = delete;
  ServedThread& operator=(const ServedThread&) = delete;
  ~ServedThread() { Join(); }

  void Join() {
    if (!m_thread.joinable()) return;
    ServeEventLoopUntil([this] { return m_bEnded.load(); }, m_limit, m_where);
    m_thread.join();
  }
  bool HasEnded() const { return m_bEnded; }

 private:
  std::atomic<bool> m_bEnded{false};
  std::chrono::steady_clock::duration m_limit;
  SCallSite m_where;
  std::thread m_thread;  // last: its work may use the members above
};

// Runs `work` in a served thread and waits for it to end.
inline void RunInServedThread(std::function<void()> work,
                              SCallSite where = SCallSite::Here()) {
  ServedThread(std::move(work), kServedWaitLimit, where).Join();
}

}  // namespace platform
