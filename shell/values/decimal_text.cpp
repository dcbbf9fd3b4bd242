/*
 * Reads a signed decimal number at pos, by plain arithmetic for short integers and through
 * std::from_chars for the rest. On success pos moves behind the number; on failure pos stays as it
 * was.
 */
#include "shell/values/decimal_text.h"
#include "shell/values/ascii_digit.h"

#include <charconv>
#include <cmath>
#include <string>

bool ReadDecimalNumber(std::wstring_view text, size_t& pos, double& value) {
  size_t end = pos;
  auto digits = [&] {
    const size_t start = end;
    while (end < text.size() && IsAsciiDigit(text[end])) ++end;
    return end - start;
  };
  if (end < text.size() && (text[end] == L'+' || text[end] == L'-')) ++end;
  const size_t integerStart = end;
  size_t nDigits = digits();
  // A point or an e behind the digits rules out the short way, even where the e turns out to be no
  // exponent.
  const bool bFraction = end < text.size() && (text[end] == L'.' || text[end] == L'e' || text[end] == L'E');
  if (!bFraction && nDigits >= 1 && nDigits <= 15) {
    // An integer of up to 15 digits is exact in a double: no conversion needed.
    double integer = 0.0;
    for (size_t i = integerStart; i < end; ++i) integer = integer * 10.0 + (text[i] - L'0');
    value = text[pos] == L'-' ? -integer : integer;
    pos = end;
    return true;
  }
  if (end < text.size() && text[end] == L'.') {
    ++end;
    nDigits += digits();
  }
  if (nDigits == 0) return false;
  if (end < text.size() && (text[end] == L'e' || text[end] == L'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == L'+' || text[exponent] == L'-')) ++exponent;
    // The e belongs to the number only with a digit behind it: "12em" gives 12 and leaves pos at
    // the e.
    if (exponent < text.size() && IsAsciiDigit(text[exponent])) {
      end = exponent;
      digits();
    }
  }
  std::string narrow(end - pos, '\0');
  // The cast loses nothing, since the scan let only ASCII signs, digits, points and e through.
  for (size_t i = pos; i < end; ++i) narrow[i - pos] = static_cast<char>(text[i]);
  const char* first = narrow.c_str();
  // std::from_chars takes a leading minus but no plus.
  if (*first == '+') ++first;
  const auto result = std::from_chars(first, narrow.c_str() + narrow.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Like the C library: overflow gives infinity, underflow zero.
    const bool bNegative = narrow[0] == '-';
    const size_t e = narrow.find_first_of("eE");
    const bool bTiny = e != std::string::npos && narrow.find('-', e) != std::string::npos;
    value = bTiny ? (bNegative ? -0.0 : 0.0) : (bNegative ? -HUGE_VAL : HUGE_VAL);
  } else if (result.ec != std::errc()) {
    return false;
  }
  pos = end;
  return true;
}
