#include "shell/values/number_text.h"

#include <cstdio>

std::wstring FormatNumber(double value) {
  char buffer[32];
  int length = std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return std::wstring(buffer, buffer + length);
}
