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
    return error.code().message();
  } catch (...) {
    return {};
  }
}

bool IsRefusal() noexcept {
  try {
    throw;
  } catch (const std::system_error&) {
    return true;
  } catch (...) {
    return IsOutOfMemory();
  }
}

}  // namespace platform
