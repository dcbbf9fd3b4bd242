#pragma once

#include <atomic>
#include <cerrno>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/error_text.h"

namespace platform {

namespace detail {
// Starts let through before the one refused; -1: none is refused.
inline std::atomic<int> g_nStartsBeforeRefusal{-1};
inline std::atomic<int> g_nThreadStarts{0};
}  // namespace detail

// Tests: of the thread starts of the process, whichever thread asks, the
// one after the next `startsBefore` fails once, as where the system has no
// thread to give (EAGAIN); -1 refuses none.
inline void RefuseThreadStart(int startsBefore) { detail::g_nStartsBeforeRefusal.store(startsBefore); }
// Tests: the thread starts asked for so far, refused ones included.
inline int ThreadStartsAsked() { return detail::g_nThreadStarts.load(); }

inline constexpr const char* kNoThread = "cannot start a thread";

// Starts `thread` running `run`; throws std::system_error where the system
// has no thread to give (no memory for its stack or its state, too many
// threads), whose what() says "cannot start a thread: " and the system's
// reason.
template <class Run>
void StartThreadOrThrow(std::thread& thread, Run&& run) {
  detail::g_nThreadStarts.fetch_add(1, std::memory_order_relaxed);
  if (detail::g_nStartsBeforeRefusal.load(std::memory_order_relaxed) >= 0 &&
      detail::g_nStartsBeforeRefusal.fetch_sub(1) == 0)
    throw std::system_error(EAGAIN, std::generic_category(), kNoThread);
  try {
    thread = std::thread(std::forward<Run>(run));
  } catch (const std::system_error& failure) {
    throw std::system_error(failure.code(), kNoThread);
  } catch (const std::bad_alloc&) {
    // The thread's own state found no memory: no thread, as for its stack.
    throw std::system_error(ENOMEM, std::generic_category(), kNoThread);
  }
}

// Starts `thread` running `run`. Where the system has no thread to give
// false, and `why` says so with the system's reason.
template <class Run>
bool StartThread(std::thread& thread, Run&& run, std::wstring& why) {
  try {
    StartThreadOrThrow(thread, std::forward<Run>(run));
    return true;
  } catch (const std::system_error& failure) {
    why = L"cannot start a thread: " + ErrorText(failure.code().value());
    return false;
  }
}

}  // namespace platform
