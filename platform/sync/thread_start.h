#pragma once

#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/files/error_text.h"

namespace platform {

// Starts `thread` running `run`. Where the system has no thread to give (no
// memory for its stack, too many threads) false, and `why` says so with the
// system's reason.
template <class Run>
bool StartThread(std::thread& thread, Run&& run, std::wstring& why) {
  try {
    thread = std::thread(std::forward<Run>(run));
    return true;
  } catch (const std::system_error& failure) {
    why = L"cannot start a thread: " + ErrorText(failure.code().value());
    return false;
  }
}

}  // namespace platform
