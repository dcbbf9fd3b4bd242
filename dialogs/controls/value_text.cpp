/*
 * Converts between text and numbers for dialog controls. Scanning a run of numbers uses the C
 * library, while single values go through the shell's own parsers. Formatting first checks that
 * the format takes one number, and falls back to FormatNumber when the check or the formatting
 * itself fails.
 */
#include "dialogs/controls/value_text.h"

#include <cwchar>
#include <cwctype>

#include "shell/language/format_arguments.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace dialogs {

size_t ScanNumbers(std::wstring_view text, std::span<double> values) {
  // wcstod needs a terminated string, which a view does not promise.
  const std::wstring copy(text);
  const wchar_t* p = copy.c_str();
  size_t n = 0;
  while (n < values.size()) {
    wchar_t* end = nullptr;
    const double v = std::wcstod(p, &end);
    // Nothing consumed means no number or the end of the text; without this stop the remaining
    // fields would be overwritten with zeros.
    if (end == p) break;
    values[n++] = v;
    p = end;
  }
  return n;
}

std::optional<double> ParseValue(std::wstring_view text) {
  double v = 0;
  if (!ParseNumber(text, v)) return std::nullopt;
  return v;
}

std::optional<int> ParseIndex(std::wstring_view text) {
  int32_t v = 0;
  if (!ParseInteger(text, v)) return std::nullopt;
  return v;
}

namespace {

// Whether the format takes exactly one argument, and that one a number.
bool HasOneNumberConversion(std::wstring_view format) {
  int nNumbers = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != L'%') continue;
    ++i;
    while (i < format.size() && (format[i] == L'-' || format[i] == L'.' || format[i] == L'l' || std::iswdigit(format[i])))
      ++i;
    if (i == format.size()) return false;
    switch (format[i]) {
      // These count as taking no argument, so "%.2f%n" still holds one number.
      case L'%':
      case L'n':
      case L'T':
      case L't': break;
      case L'f':
      case L'g':
      case L'd':
      case L'x':
      case L'X':
      case L'h': ++nNumbers; break;
      // A '*' ends here too, as it would take an argument of its own.
      default: return false;
    }
  }
  return nNumbers == 1;
}

}  // namespace

std::wstring FormatPortValue(std::wstring_view format, double value) {
  if (HasOneNumberConversion(format)) {
    const std::wstring copy(format);
    std::wstring out;
    int code = 0;
    if (FormatArguments({}, copy.c_str(), out, code, true, value)) return out;
  }
  return FormatNumber(value);
}

}  // namespace dialogs
