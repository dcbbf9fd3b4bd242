/*
 * Sorts the exception being handled by rethrowing it with a bare throw and catching it by type,
 * which outside a handler would end the program; the last two functions word what was dropped.
 */
#include "platform/memory/out_of_memory.h"

#include <new>
#include <stdexcept>
#include <system_error>

namespace platform {

bool IsOutOfMemory() noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::length_error&) {
    return true;
  } catch (...) {
    return false;
  }
}

std::string SystemRefusal() {
  try {
    throw;
  } catch (const std::system_error& error) {
    return error.what();
  } catch (...) {
    return {};
  }
}

bool IsRefusal() noexcept {
  try {
    throw;
  } catch (const std::system_error& error) {
    return error.code() == std::errc::resource_unavailable_try_again ||
           error.code() == std::errc::not_enough_memory;
  } catch (...) {
    // The same exception is still being handled here, so the nested rethrow sees it again.
    return IsOutOfMemory();
  }
}

std::wstring CountOf(size_t count, const wchar_t* one, const wchar_t* many) {
  return std::to_wstring(count) + L" " + (count == 1 ? one : many);
}

std::wstring DroppedLine(const std::wstring& things, size_t total) {
  return L"memory ran out: " + things + (total == 1 ? L" was dropped" : L" were dropped");
}

}  // namespace platform
