#include "platform/dde/bus_thread.h"

#include <pthread.h>

#include <atomic>
#include <cstring>

#include "platform/text/utf8.h"

namespace platform {

bool BusThreadAvailable(std::wstring& error) {
  // Qt keeps its thread once it has one; until then, a thread that starts
  // and ends at once tells whether it can have one.
  static std::atomic<bool> available{false};
  if (available) return true;
  pthread_t thread;
  const int failure = pthread_create(&thread, nullptr, [](void*) -> void* { return nullptr; }, nullptr);
  if (failure != 0) {
    error = L"cannot start a thread: " + FromUtf8(std::strerror(failure));
    return false;
  }
  pthread_join(thread, nullptr);
  available = true;
  return true;
}

}  // namespace platform
