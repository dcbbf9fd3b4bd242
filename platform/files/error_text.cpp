#include "platform/files/error_text.h"

#include <cstring>

#include "platform/text/utf8.h"

namespace platform {

std::wstring ErrorText(int error) {
  char buffer[256];
  // The GNU strerror_r answers a static text or the filled buffer.
  return FromUtf8(::strerror_r(error, buffer, sizeof buffer));
}

}  // namespace platform
