#include "shell/values/number_text.h"

#include <charconv>

std::wstring FormatNumber(double value) {
  std::wstring text;
  AppendNumber(value, text);
  return text;
}

void AppendNumber(double value, std::wstring& text) {
  // The "%.17g" form, without printf's locale and format parsing.
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
  if (error == std::errc()) text.append(buffer, end);
}
