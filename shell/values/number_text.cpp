#include "shell/values/number_text.h"

#include <charconv>

std::wstring FormatNumber(double value) {
  // The "%.17g" form, without printf's locale and format parsing.
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  if (error != std::errc()) return std::wstring();
  return std::wstring(buffer, end);
}
