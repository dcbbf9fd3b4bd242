/*
 * Computes the value of an arithmetic text by recursive descent, working out each result while it
 * reads, without building a tree. ParseNumber tries plain digits first, then a quick scan if no
 * failure code is wanted, and only then the parser; ParseInteger goes straight to a parser that
 * knows no names. SetText has to run before Evaluate, since the parsing methods share one position
 * in its cleaned copy and rely on its blanks being single.
 */
#include "shell/values/number_parser.h"
#include "shell/values/ascii_digit.h"

#include <cmath>
#include <new>
#include <numbers>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/values/decimal_text.h"
#include "shell/values/math_functions.h"

namespace {

// Nesting deeper than this (brackets, unary signs) fails instead of
// exhausting the stack.
constexpr int kMaxDepth = 256;
// Above the levels at which ParseExpression accepts an operator, so a unary sign takes just one
// operand. In -2^2 the sign yields -2, and the caller's loop then applies ^2 to give 4.
constexpr int kUnaryLevel = 10;

bool IsAlnum(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
int HexDigit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Bit operators work on values truncated to 32-bit integers (wrapping as the
// machine conversion does) and give the result as unsigned.
uint32_t ToBits(double x) {
  if (!std::isfinite(x)) return 0;
  // fmod keeps the sign and brings the value within 2^32 of zero, so it fits int64_t; the cast to
  // uint32_t then wraps it. -1 becomes 4294967295.
  const double t = std::fmod(std::trunc(x), 4294967296.0);
  return static_cast<uint32_t>(static_cast<int64_t>(t));
}

}  // namespace

void CNumberParser::SetText(std::wstring_view text) {
  m_strText.clear();
  m_strText.reserve(text.size());
  size_t i = 0;
  auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  while (i < text.size() && isBlank(text[i])) ++i;
  for (; i < text.size(); ++i) {
    if (!isBlank(text[i])) {
      m_strText += text[i];
      continue;
    }
    while (i + 1 < text.size() && isBlank(text[i + 1])) ++i;
    // A blank is kept only when more text follows, which drops trailing ones. Inner blanks must
    // stay, or "1 2" would turn into the number 12.
    if (i + 1 < text.size()) m_strText += L' ';
  }
  m_nPos = 0;
}

bool CNumberParser::Evaluate() {
  m_bResultValid = false;
  m_nPos = 0;
  m_nDepth = 0;
  try {
    double dValue = 0;
    if (!ParseExpression(0, dValue)) return false;
    SkipBlank();
    // A complete expression followed by more text, as in "1 2", is a failure.
    if (m_nPos < m_strText.size()) return false;
    m_dResult = dValue;
    m_bResultValid = true;
    return true;
  } catch (const std::bad_alloc&) {
    if (m_nError == 0) m_nError = rc::kOutOfMemory;
  } catch (...) {
    if (m_nError == 0) m_nError = rc::kParseAborted;
  }
  return false;
}

// Precedence climbing: nLevel sets which operators this call may take. 0 takes all of them, 1
// leaves out + and -, 2 takes only ^, and higher levels take none. An operator it may not take
// ends the loop and is left for the caller.
bool CNumberParser::ParseExpression(int nLevel, double& dResult) {
  if (++m_nDepth > kMaxDepth) return Fail(rc::kParseAborted);
  struct DepthGuard {
    // Holds a reference to the counter, so each way out of the call, an exception included, gives
    // its level back.
    int& n;
    ~DepthGuard() { --n; }
  } guard{m_nDepth};

  SkipBlank();
  if (m_nPos >= m_strText.size()) return Fail(rc::kUnexpectedEnd);
  if (!ParseOperand(dResult)) return false;
  SkipBlank();
  while (m_nPos < m_strText.size()) {
    const wchar_t op = m_strText[m_nPos];
    // The right side is parsed one level above its operator, so it cannot take an operator of the
    // same rank. In 2-3-4 the right side stops at 3, the loop makes -1 and then subtracts 4,
    // giving -5.
    int nRightLevel;
    if ((op == L'+' || op == L'-') && nLevel == 0) nRightLevel = 1;
    else if ((op == L'*' || op == L'/' || op == L'%' || op == L'&' || op == L'|') && nLevel <= 1) nRightLevel = 2;
    else if (op == L'^' && nLevel <= 2) nRightLevel = 3;
    else break;
    ++m_nPos;
    SkipBlank();
    double dRight = 0;
    if (!ParseExpression(nRightLevel, dRight)) return false;
    switch (op) {
      case L'+': dResult += dRight; break;
      case L'-': dResult -= dRight; break;
      case L'*': dResult *= dRight; break;
      case L'/': dResult /= dRight; break;
      case L'%': dResult = std::fmod(dResult, dRight); break;
      case L'&': dResult = ToBits(dResult) & ToBits(dRight); break;
      case L'|': dResult = ToBits(dResult) | ToBits(dRight); break;
      default: dResult = std::pow(dResult, dRight); break;
    }
    SkipBlank();
  }
  return true;
}

bool CNumberParser::ParseOperand(double& dValue) {
  // A failed attempt restores the position but leaves an error code; the failures further down
  // overwrite it with their own.
  if (ReadConstant(dValue)) return true;
  if (At(L'(')) {
    ++m_nPos;
    if (!ParseExpression(0, dValue)) return false;
    SkipBlank();
    if (!At(L')')) return Fail(rc::kClosedBracketExpected);
    ++m_nPos;
    return true;
  }
  if (At(L'-') || At(L'!')) {
    const bool bNot = At(L'!');
    ++m_nPos;
    // Goes through ParseExpression rather than ParseOperand so that a long run of signs counts
    // towards the depth limit.
    if (!ParseExpression(kUnaryLevel, dValue)) return false;
    dValue = bNot ? static_cast<double>(~ToBits(dValue)) : -dValue;
    return true;
  }
  if (m_bNamesAllowed) return ReadFunction(dValue);
  return Fail(rc::kBadFunctionName);
}

bool CNumberParser::ReadConstant(double& dValue) {
  const size_t nStart = m_nPos;
  SkipBlank();
  const std::wstring_view text = m_strText;
  const size_t p = m_nPos;
  if (p + 1 < text.size() && text[p] == L'0' && (text[p + 1] == L'x' || text[p + 1] == L'X')) {
    size_t q = p + 2;
    uint64_t nValue = 0;
    for (; q < text.size() && HexDigit(text[q]) >= 0; ++q)
      nValue = std::min<uint64_t>(nValue * 16 + static_cast<uint64_t>(HexDigit(text[q])), UINT32_MAX);
    m_nPos = q > p + 2 ? q : p + 1;  // "0x" without digits reads as the number 0
    dValue = static_cast<double>(nValue);
    return true;
  }
  if (p < text.size() && (IsAsciiDigit(text[p]) || (text[p] == L'.' && p + 1 < text.size() && IsAsciiDigit(text[p + 1])))) {
    size_t q = p;
    if (ReadDecimalNumber(text, q, dValue)) {
      m_nPos = q;
      return true;
    }
  }
  if (m_bNamesAllowed) {
    size_t q = p;
    while (q < text.size() && IsAlnum(text[q])) ++q;
    // The whole run of letters and digits is compared, so "pie" is not read as pi with an e left
    // over.
    const std::wstring_view word = text.substr(p, q - p);
    if (word.size() == 2 && (word[0] == L'p' || word[0] == L'P') && (word[1] == L'i' || word[1] == L'I')) {
      dValue = std::numbers::pi;
      m_nPos = q;
      return true;
    }
    if (word.size() == 1 && (word[0] == L'e' || word[0] == L'E')) {
      dValue = std::numbers::e;
      m_nPos = q;
      return true;
    }
  }
  m_nPos = nStart;
  return Fail(rc::kConstantExpected);
}

bool CNumberParser::ReadFunction(double& dValue) {
  SkipBlank();
  const size_t p = m_nPos;
  while (m_nPos < m_strText.size() && IsAlnum(m_strText[m_nPos])) ++m_nPos;
  const int32_t nRow = FindMathFunction(std::wstring_view(m_strText).substr(p, m_nPos - p));
  if (nRow < 0) return Fail(rc::kBadFunctionName);
  int nGiven = 0;
  double dArgument = 0;
  const size_t nAfterName = m_nPos;
  SkipBlank();
  if (At(L'(')) {
    ++m_nPos;
    SkipBlank();
    if (!At(L')')) {
      if (!ParseExpression(0, dArgument)) return false;
      SkipBlank();
      if (!At(L')')) return Fail(rc::kClosedBracketExpected);
      nGiven = 1;
    }
    ++m_nPos;
  } else {
    // Without a bracket the name stands alone, as in "lran", and the position returns to just
    // after it.
    m_nPos = nAfterName;
  }
  const SMathFunction& function = MathFunctionTable[nRow];
  // nGiven is 0 or 1, as no argument list is read here. A function that takes no argument is still
  // called with dArgument, which is then 0.
  if (nGiven > function.m_nArguments) return Fail(rc::kTooManyArguments);
  if (nGiven < function.m_nArguments) return Fail(rc::kTooFewArguments);
  dValue = function.m_pfnApply(dArgument);
  return true;
}

// A text of up to 15 decimal digits and nothing else, the common case of
// counters and indexes: its value, exact in a double, without the parser.
static bool ReadPlainInteger(std::wstring_view text, double& value) {
  if (text.empty() || text.size() > 15) return false;
  double integer = 0.0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    integer = integer * 10.0 + (c - L'0');
  }
  // Stored only after the last character has passed, so a refused text leaves the caller's value
  // alone.
  value = integer;
  return true;
}

// Reads words and characters without checking their order, so "1+" is still kConstant although it
// does not parse. kNever must stay certain, because ParseNumber refuses on it without running the
// parser: a new operator or constant in the parser has to be added here too.
ENumberText ClassifyNumberText(std::wstring_view text) {
  // A word beginning with a letter (after neither a letter, a digit nor a
  // point) can only be pi, e or a function name; a word beginning with a
  // digit or a point is left to the parser (hexadecimal digits, exponents).
  constexpr std::wstring_view kPi = L"pi", kE = L"e";
  constexpr std::wstring_view kOperatorsAndBlanks = L"+-*/%&|^!() \t";
  bool bOperand = false, bFunction = false;
  size_t i = 0;
  while (i < text.size()) {
    const wchar_t c = text[i];
    if (IsAsciiDigit(c) || c == L'.') {
      while (i < text.size() && (IsAlnum(text[i]) || text[i] == L'.')) ++i;
      bOperand = true;
    } else if (IsAlnum(c)) {
      const size_t nStart = i;
      while (i < text.size() && IsAlnum(text[i])) ++i;
      const std::wstring_view word = text.substr(nStart, i - nStart);
      const bool bConstant = EqualNoCase(word, kPi) || EqualNoCase(word, kE);
      if (!bConstant && FindMathFunction(word) < 0) return ENumberText::kNever;
      bFunction = bFunction || !bConstant;
      bOperand = true;
    } else if (kOperatorsAndBlanks.find(c) != std::wstring_view::npos) {
      ++i;
    } else {
      return ENumberText::kNever;
    }
  }
  // Operators, brackets and blanks alone hold no value, so "" and "+-" end here.
  if (!bOperand) return ENumberText::kNever;
  return bFunction ? ENumberText::kWithFunction : ENumberText::kConstant;
}

// value is written only on success. *pCode is written only when the parser fails, so the caller
// sets its own starting value.
bool ParseNumber(std::wstring_view text, double& value, int* pCode) {
  if (ReadPlainInteger(text, value)) return true;
  // Most texts compared with an ordering operator are not numbers: they fail
  // here unless the caller wants the parser's failure code.
  if (!pCode && ClassifyNumberText(text) == ENumberText::kNever) return false;
  CNumberParser parser(true);
  parser.SetText(text);
  if (!parser.Evaluate()) {
    if (pCode) *pCode = parser.GetError();
    return false;
  }
  value = parser.GetResult();
  return true;
}

// Unlike ParseNumber, this can change value and still fail: 2.5 stores 2. If the text does not
// parse at all, value is left as it was.
bool ParseInteger(std::wstring_view text, int32_t& value, int* pCode) {
  CNumberParser parser(false);
  parser.SetText(text);
  if (!parser.Evaluate()) {
    if (pCode) *pCode = parser.GetError();
    return false;
  }
  const double dValue = parser.GetResult();
  const double dTruncated = std::trunc(dValue);
  const bool bInRange = dTruncated >= INT32_MIN && dTruncated <= INT32_MAX;
  // Out of range, the nearer limit is stored: "!0" is 4294967295 and gives INT32_MAX. A NaN fails
  // both range comparisons and also ends at INT32_MAX. The range test has to come first, since
  // casting such a double to int32_t is undefined.
  value = bInRange ? static_cast<int32_t>(dTruncated) : (dValue < 0 ? INT32_MIN : INT32_MAX);
  if (!bInRange || dTruncated != dValue) {
    if (pCode) *pCode = rc::kIntegerExpected;
    return false;
  }
  return true;
}
