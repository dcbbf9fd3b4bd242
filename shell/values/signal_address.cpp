/*
 * Turns the text form of a signal position or range into sample numbers. A range is cut at its
 * first underscore, and each side is read as a chain of terms joined by + or -. A term becomes a
 * (start, end) pair, from ConvertUnitToSamples for a number or from the context's directory or
 * elements for a name. The pairs are summed in 64 bits and narrowed to 32 bits at the end, so a
 * sum out of range is refused instead of wrapping. The parsers write their range or value on
 * success only.
 */
#include "shell/values/signal_address.h"
#include "shell/values/ascii_digit.h"

#include <cmath>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/values/decimal_text.h"
#include "shell/values/number_parser.h"

namespace {

// Truncates before the range check, so -0.5 gives 0. NaN fails both comparisons, and the negated
// form turns that into a refusal before the cast.
bool ToSampleIndex(double dValue, int32_t& n) {
  const double t = std::trunc(dValue);
  if (!(t >= INT32_MIN && t <= INT32_MAX)) return false;
  n = static_cast<int32_t>(t);
  return true;
}

bool ToSampleIndex(int64_t nValue, int32_t& n) {
  if (nValue < INT32_MIN || nValue > INT32_MAX) return false;
  n = static_cast<int32_t>(nValue);
  return true;
}

// For a number this is called after the exponent has been read, so the minus in 1e-3s is not taken
// for a join.
size_t NextJoin(std::wstring_view text, size_t pos) {
  const size_t n = text.find_first_of(L"+-", pos);
  return n == std::wstring_view::npos ? text.size() : n;
}

bool ElementRange(std::wstring_view name, const SAddressContext& context, int32_t& begin, int32_t& end) {
  const auto& words = context.m_elementWords;
  if (words.size() < 4) return false;
  // With the words item, name, start and len, the segment "word" is looked up under name:=R:word;
  // a start of 1000 and a len of 500 then give (1000, 1500).
  if (context.m_pElements->FindElement(words[0], words[1] + L":=R:" + std::wstring(name)) != 0) return false;
  int32_t nLength = 0;
  const std::wstring strBegin = context.m_pElements->GetAttribute(words[2]);
  const std::wstring strLength = context.m_pElements->GetAttribute(words[3]);
  if (strBegin.empty() || strLength.empty() || !ParseInteger(strBegin, begin) || !ParseInteger(strLength, nLength))
    return false;
  return ToSampleIndex(int64_t{begin} + nLength, end);
}

// Only the first character after the colon counts, in either case. For a segment (100, 200), :B
// gives 100 twice, :E gives 200 twice and :L gives the length 100 twice. A bare colon leaves the
// selector 0 and keeps the whole pair.
bool NamedTerm(std::wstring_view term, const SAddressContext& context, int64_t& start, int64_t& end) {
  if (!context.m_pDirectory && !context.m_pElements) return false;
  std::wstring_view name = term;
  wchar_t cSelector = 0;
  if (const size_t colon = term.find(L':'); colon != std::wstring_view::npos) {
    name = term.substr(0, colon);
    if (colon + 1 < term.size()) cSelector = FoldCase(term[colon + 1]);
  }
  int32_t nBegin = 0, nEnd = 0;
  const bool bFound = context.m_pDirectory ? context.m_pDirectory->GetDirectoryRange(name, nBegin, nEnd)
                                           : ElementRange(name, context, nBegin, nEnd);
  if (!bFound) return false;
  switch (cSelector) {
    case 0: start = nBegin, end = nEnd; return true;
    case L'b': start = end = nBegin; return true;
    case L'e': start = end = nEnd; return true;
    case L'l': start = end = int64_t{nEnd} - nBegin; return true;
    default: return false;
  }
}

}  // namespace

// Kilohertz and hertz give the length of one period: 1 kHz at a rate of 44100 is 44.1 samples, cut
// to 44. A zero frequency is kept out of the division and ends in the final refusal, like a unit
// whose rate or length is not known.
bool ConvertUnitToSamples(std::wstring_view unit, double v, double r, int32_t n, int32_t& nSamples) {
  double dSamples;
  if (unit.empty()) dSamples = v;
  else if (unit == L"%" && n >= 0) dSamples = n * v / 100;
  else if (unit == L"%%" && n >= 0) dSamples = n * v / 1000;
  else if (EqualNoCase(unit, L"ms") && r > 0) dSamples = v * r / 1000;
  else if (EqualNoCase(unit, L"s") && r > 0) dSamples = v * r;
  else if (EqualNoCase(unit, L"khz") && r > 0 && v != 0) dSamples = r / (1000 * v);
  else if (EqualNoCase(unit, L"hz") && r > 0 && v != 0) dSamples = r / v;
  else return false;
  return ToSampleIndex(dSamples, nSamples);
}

bool ParseAddress(std::wstring_view text, SSampleRange& range, const SAddressContext& context) {
  int64_t nStart = 0, nEnd = 0;
  int nSign = 1;
  size_t pos = 0;
  while (true) {
    int64_t nTermStart = 0, nTermEnd = 0;
    // A minus belongs to the number only when a digit follows it directly, so -10+5 begins with
    // the number -10 and gives -5.
    const bool bNumeric = pos < text.size() &&
                          (IsAsciiDigit(text[pos]) ||
                           ((text[pos] == L'.' || text[pos] == L'-') && pos + 1 < text.size() && IsAsciiDigit(text[pos + 1])));
    if (bNumeric) {
      double dValue = 0;
      if (!ReadDecimalNumber(text, pos, dValue)) return false;
      const size_t nUnitEnd = NextJoin(text, pos);
      int32_t nSamples = 0;
      if (!ConvertUnitToSamples(text.substr(pos, nUnitEnd - pos), dValue, context.m_dSamplingRate, context.m_nLength,
                                nSamples))
        return false;
      nTermStart = nTermEnd = nSamples;
      pos = nUnitEnd;
    } else {
      const size_t nNameEnd = NextJoin(text, pos);
      if (!NamedTerm(text.substr(pos, nNameEnd - pos), context, nTermStart, nTermEnd)) return false;
      pos = nNameEnd;
    }
    // Starts and ends are summed apart: 50%-1ms for 1000 samples at 48 kHz is 500 - 48 = 452 in
    // both, and subtracting a segment from itself gives (0, 0).
    nStart += nSign * nTermStart;
    nEnd += nSign * nTermEnd;
    if (pos >= text.size()) break;
    nSign = text[pos] == L'+' ? 1 : -1;
    ++pos;
  }
  int32_t nOutStart = 0, nOutEnd = 0;
  if (!ToSampleIndex(nStart, nOutStart) || !ToSampleIndex(nEnd, nOutEnd)) return false;
  range = {nOutStart, nOutEnd};
  return true;
}

bool ParseAddressValue(std::wstring_view text, int32_t& value, const SAddressContext& context) {
  SSampleRange range;
  if (!ParseAddress(text, range, context)) return false;
  value = range.m_nStart;
  return true;
}

bool ParseAddressRange(std::wstring_view text, SSampleRange& range, int& code, const SAddressContext& context) {
  code = 0;
  const size_t nCut = text.find(L'_');
  SSampleRange result;
  if (!ParseAddress(text.substr(0, nCut), result, context)) {
    code = rc::kInvalidSegmentStart;
    return false;
  }
  if (nCut != std::wstring_view::npos) {
    std::wstring_view endText = text.substr(nCut + 1);
    // A sign right after the underscore marks a length counted from the start, so it is taken off
    // before the rest is parsed.
    int nSign = 0;
    if (!endText.empty() && (endText[0] == L'+' || endText[0] == L'-')) {
      nSign = endText[0] == L'+' ? 1 : -1;
      endText.remove_prefix(1);
    }
    SSampleRange endPart;
    // A plain end is used as it is, a signed one is added to the start: 300_-100 gives 300 - 100 =
    // 200. The end of the second pair counts, and it replaces the end that a segment name on the
    // left brought along.
    if (!ParseAddress(endText, endPart, context) ||
        !ToSampleIndex(int64_t{nSign == 0 ? 0 : result.m_nStart} + int64_t{nSign == 0 ? 1 : nSign} * endPart.m_nEnd,
                       result.m_nEnd)) {
      code = rc::kInvalidSegmentEnd;
      return false;
    }
  }
  // Ordering comes before the sign check, so a negative end is caught too: 100_-150 gives (100,
  // -50), is swapped to (-50, 100) and is refused with the start code.
  if (result.m_nEnd < result.m_nStart) std::swap(result.m_nStart, result.m_nEnd);
  if (result.m_nStart < 0) {
    code = rc::kInvalidSegmentStart;
    return false;
  }
  range = result;
  return true;
}
