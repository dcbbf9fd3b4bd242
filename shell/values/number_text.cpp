#include "shell/values/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

std::wstring FormatNumber(double value) {
  std::wstring text;
  AppendNumber(value, text);
  return text;
}

void AppendNumber(double value, std::wstring& text) {
  // The "%.17g" form, without printf's locale and format parsing. An integer
  // below 10^17 has at most 17 digits, which that form writes out in full:
  // the integer conversion gives the same text, much faster.
  char buffer[32];
  char* end = buffer;
  if (value == std::trunc(value) && std::fabs(value) < 1e17 && !(value == 0.0 && std::signbit(value))) {
    end = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr;
  } else {
    auto [ptr, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    if (error != std::errc()) return;
    end = ptr;
  }
  // Widened in place: appending the narrow range would build a temporary.
  const size_t start = text.size();
  text.resize(start + static_cast<size_t>(end - buffer));
  std::copy(buffer, end, text.begin() + static_cast<std::ptrdiff_t>(start));
}
