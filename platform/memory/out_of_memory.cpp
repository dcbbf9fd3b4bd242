#include "platform/memory/out_of_memory.h"

#include <new>
#include <stdexcept>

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

}  // namespace platform
