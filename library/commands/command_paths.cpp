/*
 * Converts a macro's path to UTF-8 with forward slashes as separators.
 */
#include "library/commands/command_paths.h"

#include <algorithm>

#include "platform/text/utf8.h"

std::string ToSystemPath(std::wstring_view path) {
  std::string bytes = platform::ToUtf8(path);
  // Works on bytes, as no multibyte UTF-8 character contains the backslash byte.
  std::replace(bytes.begin(), bytes.end(), '\\', '/');
  return bytes;
}
