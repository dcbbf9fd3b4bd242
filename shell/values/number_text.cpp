#include "shell/values/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "shell/core/key_compare.h"

namespace {

// An integer below 10^17 has at most 17 digits, all of which the shortest
// text writes out: the integer conversion gives that text, much faster.
bool IsShortInteger(double value) {
  return value == std::trunc(value) && std::fabs(value) < 1e17 && !(value == 0.0 && std::signbit(value));
}

// Widened in place: appending the narrow range would build a temporary.
void AppendNarrow(const char* begin, const char* end, std::wstring& text) {
  const size_t start = text.size();
  text.resize(start + static_cast<size_t>(end - begin));
  std::copy(begin, end, text.begin() + static_cast<std::ptrdiff_t>(start));
}

// The shortest digits that read back to value (to_chars' scientific form,
// "d.ddde-XX") laid out as "%g" with that many significant digits: fixed
// for exponents from -4 to below the digit count, else scientific with at
// least two exponent digits. Rounding the value again to that many digits
// could give other digits than the shortest ones; laying out these cannot.
char* FormatShortest(char* out, char* last, double value) {
  char scientific[32];
  const auto [end, error] = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
  if (error != std::errc()) return out;
  // A NaN's sign bit is noise of the computation that made it (inf - inf
  // sets it): every NaN has the one text "nan".
  if (std::isnan(value)) return std::copy_n("nan", 3, out);
  if (!std::isfinite(value)) return std::copy(scientific, end, out);
  const char* p = scientific;
  if (*p == '-') *out++ = *p++;
  char digits[20];
  int nDigits = 0;
  for (; *p != 'e'; ++p)
    if (*p != '.') digits[nDigits++] = *p;
  // to_chars ends no text with a null: the exponent is read up to end.
  const bool bNegativeExponent = p[1] == '-';
  int exponent = 0;
  std::from_chars(p + 2, end, exponent);
  if (bNegativeExponent) exponent = -exponent;
  if (exponent < -4 || exponent >= nDigits) {
    *out++ = digits[0];
    if (nDigits > 1) {
      *out++ = '.';
      out = std::copy(digits + 1, digits + nDigits, out);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (std::abs(exponent) < 10) *out++ = '0';
    return std::to_chars(out, last, std::abs(exponent)).ptr;
  }
  if (exponent < 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -exponent - 1, '0');
    return std::copy(digits, digits + nDigits, out);
  }
  out = std::copy(digits, digits + exponent + 1, out);
  if (exponent + 1 == nDigits) return out;
  *out++ = '.';
  return std::copy(digits + exponent + 1, digits + nDigits, out);
}

}  // namespace

std::wstring FormatNumber(double value) {
  std::wstring text;
  AppendNumber(value, text);
  return text;
}

void AppendNumber(double value, std::wstring& text) {
  char buffer[40];
  char* end = IsShortInteger(value) ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value)).ptr
                                    : FormatShortest(buffer, buffer + sizeof buffer, value);
  AppendNarrow(buffer, end, text);
}

bool ReadNonFiniteNumber(std::wstring_view text, double& value) {
  const bool negative = !text.empty() && text.front() == L'-';
  if (!text.empty() && (text.front() == L'-' || text.front() == L'+')) text.remove_prefix(1);
  if (EqualNoCase(text, L"inf") || EqualNoCase(text, L"infinity")) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
    return true;
  }
  const bool nan = text.size() >= 3 && EqualNoCase(text.substr(0, 3), L"nan");
  if (nan && (text.size() == 3 || (text[3] == L'(' && text.back() == L')'))) {
    value = std::nan("");
    return true;
  }
  return false;
}
