/*
 * Expands a printf-like format into wide text. FormatArguments copies the literal text before each
 * percent sign, lets ReadConversion turn what follows into an SConversion, and then appends a
 * fixed character or formats the next argument. Numbers pass through PrintNumber, which builds a
 * narrow printf format out of the checked fields, and get their decimal character afterwards;
 * durations are put together in FormatDuration. A failing conversion discards what was written
 * before it, so a caller gets the whole text or an empty one with a code.
 */
#include "shell/language/format_arguments.h"

#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/values/number_parser.h"
#include "shell/values/number_text.h"

namespace {

// Widths and precisions beyond this are cut to it.
constexpr int kMaxField = 1024;

struct SConversion {
  wchar_t m_cLetter = 0;
  // FormatDuration parses this text as one integer instead of using m_nWidth: "-9" gives the width
  // 9.
  std::wstring m_strFlags;  // everything between % and the letter
  bool m_bLeft = false;
  bool m_bZero = false;  // numbers padded with zeros: the width begins with 0
  bool m_bDot = false;
  int m_nWidth = 0;
  int m_nPrecision = -1;  // -1: none given
};

// Cutting after each digit keeps n at 1024 or less, so n * 10 + 9 cannot overflow however long the
// digit run is.
int AddDigit(int n, wchar_t c) { return std::min(n * 10 + (c - L'0'), kMaxField); }

// Reads a conversion after its percent sign; pos ends behind the letter.
int ReadConversion(std::wstring_view format, size_t& pos, SConversion& conv) {
  // "-" counts only directly after the percent sign; further on it ends the loop and fails as a
  // bad letter.
  if (pos < format.size() && format[pos] == L'-') {
    conv.m_bLeft = true;
    conv.m_strFlags += format[pos++];
  }
  bool bLong = false;
  for (; pos < format.size(); ++pos) {
    const wchar_t c = format[pos];
    if (c >= L'0' && c <= L'9') {
      if (conv.m_bDot) {
        conv.m_nPrecision = AddDigit(std::max(conv.m_nPrecision, 0), c);
      } else {
        // A zero is the padding flag only while the width is still 0: "%09" sets it, "%10" does
        // not.
        if (c == L'0' && conv.m_nWidth == 0) conv.m_bZero = true;
        conv.m_nWidth = AddDigit(conv.m_nWidth, c);
      }
    } else if (c == L'.') {
      if (conv.m_bDot) return rc::kTwoDotsInFormat;
      conv.m_bDot = true;
      conv.m_nPrecision = 0;
    } else if (c == L'l' || c == L'L') {
      if (bLong) return rc::kTwoLongModifiers;
      bLong = true;
    } else {
      break;
    }
    conv.m_strFlags += c;
  }
  if (pos >= format.size()) return rc::kLonelyPercent;
  const wchar_t c = format[pos++];
  if (std::wstring_view(L"nsSfFgGdDthHTxX%").find(c) == std::wstring_view::npos) return rc::kBadFormatLetter;
  // T and X keep their case because t and x mean something else. The bit 0x20 makes the other
  // letters lower case and is already set in "%".
  conv.m_cLetter = (c == L'T' || c == L'X') ? c : static_cast<wchar_t>(c | 0x20);
  return 0;
}

// Pads to the width (left-aligned with "-"), after cutting to nCut characters when given.
std::wstring Fit(std::wstring text, int nWidth, bool bLeft, int nCut = -1) {
  if (nCut >= 0 && text.size() > static_cast<size_t>(nCut)) text.resize(static_cast<size_t>(nCut));
  if (text.size() < static_cast<size_t>(nWidth)) {
    const std::wstring pad(static_cast<size_t>(nWidth) - text.size(), L' ');
    text = bLeft ? text + pad : pad + text;
  }
  return text;
}

// printf of one number, with a format that this code builds from checked parts.
template <typename T>
std::wstring PrintNumber(const SConversion& conv, const char* pszLength, char cLetter, T value) {
  std::string format = "%";
  if (conv.m_bLeft) format += '-';
  if (conv.m_bZero) format += '0';
  if (conv.m_nWidth > 0) format += std::to_string(conv.m_nWidth);
  if (conv.m_bDot) format += "." + std::to_string(conv.m_nPrecision);
  format += pszLength;
  format += cLetter;
  // The first call only measures; the extra element takes the terminating null, which the returned
  // text leaves out.
  std::vector<char> buffer(static_cast<size_t>(std::snprintf(nullptr, 0, format.c_str(), value)) + 1);
  std::snprintf(buffer.data(), buffer.size(), format.c_str(), value);
  return std::wstring(buffer.begin(), buffer.end() - 1);
}

void SetDecimal(std::wstring& text, wchar_t cDecimal) {
  if (const size_t nDot = text.find(L'.'); nDot != std::wstring::npos) text[nDot] = cDecimal;
}

// Casting a double outside the int64_t range is undefined, so large values and infinities are
// clamped first. The cast cuts toward zero: -2.9 becomes -2.
int64_t ToInteger(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2e18) return INT64_MAX;
  if (d <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(d);
}

std::wstring FormatInteger(const SConversion& conv, double d) {
  const int64_t n = ToInteger(d);
  if (conv.m_cLetter == L'd') return PrintNumber(conv, "ll", 'd', static_cast<long long>(n));
  const char cLetter = conv.m_cLetter == L'X' ? 'X' : 'x';
  // Hexadecimal shows 32-bit values as the machine word does (-1 is ffffffff).
  const unsigned long long u = (n >= INT32_MIN && n <= UINT32_MAX) ? static_cast<uint32_t>(n) : static_cast<unsigned long long>(n);
  return PrintNumber(conv, "ll", cLetter, u);
}

bool FormatDuration(const SConversion& conv, double d, wchar_t cDecimal, std::wstring& text) {
  if (!std::isfinite(d)) return false;
  const bool bNegative = d < 0;
  d = std::fabs(d);
  // Rounding comes before the split so that it carries over: 59.6 becomes 60 and shows as 0:01:00.
  // With a dot the seconds are cut and the fraction is appended below.
  if (!conv.m_bDot) d = std::trunc(d + 0.5);
  const int64_t nTotal = ToInteger(d);
  const long long h = nTotal / 3600, m = nTotal % 3600 / 60, s = nTotal % 60;
  char buffer[64];
  // With "-" leading zero fields are dropped: 59 gives 59 and 61 gives 1:01.
  if (conv.m_bLeft && h == 0 && m == 0) std::snprintf(buffer, sizeof buffer, "%lld", s);
  else if (conv.m_bLeft && h == 0) std::snprintf(buffer, sizeof buffer, "%lld:%02lld", m, s);
  else std::snprintf(buffer, sizeof buffer, "%lld:%02lld:%02lld", h, m, s);
  text = bNegative ? L"-" : L"";
  text.append(buffer, buffer + std::char_traits<char>::length(buffer));
  if (conv.m_bDot) {
    std::snprintf(buffer, sizeof buffer, "%03d", static_cast<int>(std::fmod(d, 1.0) * 1000));
    text += cDecimal;
    text.append(buffer, buffer + std::char_traits<char>::length(buffer));
  }
  if (!conv.m_strFlags.empty()) {
    int32_t nWidth = 0;
    if (!ParseInteger(conv.m_strFlags, nWidth)) return false;
    // The absolute value of INT32_MIN does not fit an int, so it is replaced before std::abs sees
    // it.
    nWidth = std::min(nWidth == INT32_MIN ? kMaxField : std::abs(nWidth), kMaxField);
    // The width is also the cut, so the result has exactly that many characters: "%2h" of 36000
    // turns 10:00:00 into 10. A width of 0 leaves the text alone.
    if (nWidth >= 1) text = Fit(text, nWidth, false, nWidth);
  }
  return true;
}

}  // namespace

bool FormatArguments(std::span<const CommandWord> args, const wchar_t* pszFormat, std::wstring& out, int& code,
                     bool bSingleValue, double dValue, wchar_t cDecimal) {
  out.clear();
  code = 0;
  // Has to come before the view below, which may not be built from a null pointer.
  if (!pszFormat) {
    code = rc::kNoFormatString;
    return false;
  }
  const std::wstring_view format = pszFormat;
  const size_t nArguments = bSingleValue ? 1 : args.size();
  size_t nNext = 0;
  size_t pos = 0;
  auto fail = [&](int nCode) {
    out.clear();
    code = nCode;
    return false;
  };
  while (pos < format.size()) {
    const size_t nPercent = format.find(L'%', pos);
    out += format.substr(pos, nPercent == std::wstring_view::npos ? std::wstring_view::npos : nPercent - pos);
    if (nPercent == std::wstring_view::npos) break;
    pos = nPercent + 1;
    SConversion conv;
    if (const int nCode = ReadConversion(format, pos, conv)) return fail(nCode);
    switch (conv.m_cLetter) {
      // These letters use up no argument, so they work with an empty list; continue goes on with
      // the while loop.
      case L'%': out += L'%'; continue;
      case L'n': out += L'\n'; continue;
      case L'T': out += L'\t'; continue;
      case L't': out += L"        "; continue;
      default: break;
    }
    if (nNext >= nArguments) return fail(rc::kFormatWithoutArguments);
    const size_t nArgument = nNext++;
    if (conv.m_cLetter == L's') {
      // Text arguments are taken as they are, without parsing, so %s accepts words that are not
      // numbers.
      const std::wstring text = bSingleValue ? FormatNumber(dValue) : args[nArgument].m_strText;
      out += Fit(text, conv.m_nWidth, conv.m_bLeft, conv.m_nPrecision);
      continue;
    }
    double d = dValue;
    if (!bSingleValue && !ParseNumber(args[nArgument].m_strText, d))
      return fail(conv.m_cLetter == L'h' ? rc::kNonNumericTimeLength : rc::kNonNumericLength);
    std::wstring text;
    if (conv.m_cLetter == L'h') {
      if (!FormatDuration(conv, d, cDecimal, text)) return fail(rc::kNonNumericTimeLength);
      out += text;
      continue;
    }
    // Only g, f, d, x and X get this far.
    if (conv.m_cLetter == L'g') text = PrintNumber(conv, "", 'g', d);
    else if (conv.m_cLetter == L'f') text = PrintNumber(conv, "", 'f', d);
    else text = FormatInteger(conv, d);
    SetDecimal(text, cDecimal);
    out += text;
  }
  return true;
}
