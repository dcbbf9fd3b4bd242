/*
 * Finds infix operators in expression text and reads single number operands. One table for each
 * precedence level ties a token to its matrix function, scalar function and failure code.
 * TakeInfixOperator steps over a blank and a marker, then asks MatchInfixOperator, which looks up
 * the first character to skip levels that cannot match. It steps over one blank only, so the text
 * must have been through CollapseBlanks.
 */
#include "library/eval/expression_syntax.h"

#include <array>
#include <iterator>

#include "shell/core/return_codes.h"
#include "shell/values/decimal_text.h"

namespace {

struct SInfixLevel {
  const SInfixOperator* m_pOperators;
  int m_nCount;
};

// The two-character tokens of a level come before the one-character tokens
// they start with.
constexpr SInfixOperator kOrOperators[] = {{L"||", OpOr, ScalarOr, rc::kLogicalOrFailed}};
constexpr SInfixOperator kAndOperators[] = {{L"&&", OpAnd, ScalarAnd, rc::kLogicalAndFailed}};
// With "<" placed first, "a<=b" would match "<" and leave "=" to be read as an operand.
constexpr SInfixOperator kComparisonOperators[] = {
    {L"==", OpEqual, ScalarEqual, rc::kEqualityFailed},
    {L"!=", OpNotEqual, ScalarNotEqual, rc::kInequalityFailed},
    {L"<>", OpNotEqual, ScalarNotEqual, rc::kInequalityFailed},
    {L"<=", OpLessOrEqual, ScalarLessOrEqual, rc::kLessOrEqualFailed},
    {L">=", OpGreaterOrEqual, ScalarGreaterOrEqual, rc::kGreaterOrEqualFailed},
    {L"<", OpLess, ScalarLess, rc::kLessFailed},
    {L">", OpGreater, ScalarGreater, rc::kGreaterFailed},
};
constexpr SInfixOperator kAdditiveOperators[] = {{L"+", OpAdd, ScalarAdd, rc::kAdditionFailed},
                                                 {L"-", OpSubtract, ScalarSubtract, rc::kSubtractionFailed}};
constexpr SInfixOperator kMultiplicativeOperators[] = {
    {L"*", OpMultiply, ScalarMultiply, rc::kMultiplicationFailed},
    {L"/", OpDivide, ScalarDivide, rc::kDivisionFailed},
    {L"%", OpModulus, ScalarModulus, rc::kModulusFailed}};
constexpr SInfixOperator kPowerOperators[] = {{L"^", OpPower, ScalarPower, rc::kPowerFailed}};

template <size_t N>
constexpr SInfixLevel Level(const SInfixOperator (&operators)[N]) {
  return {operators, static_cast<int>(N)};
}

// The index is both the precedence and the bit number in kLevelsByFirstChar, whose uint8_t
// elements hold eight levels at most.
constexpr SInfixLevel kInfixLevels[] = {
    Level(kOrOperators),
    Level(kAndOperators),
    Level(kComparisonOperators),
    Level(kAdditiveOperators),
    Level(kMultiplicativeOperators),
    Level(kPowerOperators),
};
static_assert(std::size(kInfixLevels) == kInfixLevelCount);

// For each ASCII character, the levels (one bit each) with a token that
// starts with it: the text after an operand is mostly no operator at all.
constexpr std::array<uint8_t, 128> kLevelsByFirstChar = [] {
  std::array<uint8_t, 128> levels{};
  for (int level = 0; level < kInfixLevelCount; ++level)
    for (int i = 0; i < kInfixLevels[level].m_nCount; ++i)
      levels[static_cast<size_t>(kInfixLevels[level].m_pOperators[i].m_pszToken[0])] |= uint8_t(1u << level);
  return levels;
}();

// The operator of the level whose token starts at text, or none.
const SInfixOperator* MatchOperator(const SInfixLevel& level, const wchar_t* text) {
  for (int i = 0; i < level.m_nCount; ++i) {
    const wchar_t* token = level.m_pOperators[i].m_pszToken;
    // text[1] is read only once text[0] equals a token character, so matching never looks past the
    // terminator.
    if (text[0] == token[0] && (token[1] == L'\0' || text[1] == token[1])) return &level.m_pOperators[i];
  }
  return nullptr;
}

}  // namespace

const SInfixOperator* MatchInfixOperator(int level, const wchar_t* text, int& opLevel) {
  const wchar_t c = text[0];
  // The shift drops levels below the one asked for: "+" has bit 3, so from level 2 the mask 8
  // becomes 2, and the loop passes level 2 and tries level 3.
  unsigned levels = c >= 0 && c < 128 ? kLevelsByFirstChar[static_cast<size_t>(c)] >> level : 0u;
  // A set bit vouches for the first character only: a lone "|" has bit 0 yet matches no token.
  // opLevel means nothing after a null result.
  for (opLevel = level; levels; ++opLevel, levels >>= 1)
    if (levels & 1u)
      if (const SInfixOperator* op = MatchOperator(kInfixLevels[opLevel], text)) return op;
  return nullptr;
}

const SInfixOperator* TakeInfixOperator(int level, const wchar_t*& cursor, bool& bMarker, int& opLevel) {
  if (*cursor == L' ') ++cursor;
  bMarker = *cursor == L'?';
  const SInfixOperator* op = MatchInfixOperator(level, cursor + (bMarker ? 1 : 0), opLevel);
  // With no operator the cursor stays on the "?", so a caller can still test it as a conditional.
  // For "?<=" it moves 1 + 2.
  if (op) cursor += (bMarker ? 1 : 0) + (op->m_pszToken[1] ? 2 : 1);
  return op;
}

void CollapseBlanks(std::wstring_view text, std::wstring& out) {
  // Written in place: the text never grows, as a run of blanks becomes at
  // most one.
  out.resize(text.size());
  wchar_t* pOut = out.data();
  size_t nLength = 0;
  bool bPendingBlank = false;
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\t') {
      // Stays false before the first character, which drops leading blanks; a trailing run is
      // dropped because no later character writes it.
      bPendingBlank = nLength > 0;
      continue;
    }
    if (bPendingBlank) pOut[nLength++] = L' ';
    bPendingBlank = false;
    pOut[nLength++] = c;
  }
  out.resize(nLength);
}

bool ReadOperandText(std::wstring_view text, double& value) {
  const bool bNegative = !text.empty() && text[0] == L'-';
  const std::wstring_view number = text.substr(bNegative ? 1 : 0);
  // The text is not null-terminated: a point must have its digit inside.
  if (number.empty() || !(IsExpressionDigit(number[0]) || (number[0] == L'.' && number.size() > 1 &&
                                                            IsExpressionDigit(number[1]))))
    return false;
  size_t length = 0;
  double parsed = 0.0;
  // The number must fill the text, so "3x" is refused; value is then left untouched.
  if (!ReadDecimalNumber(number, length, parsed) || length != number.size()) return false;
  // Subtracting from 0.0 makes "-0" plain 0, where a sign change would give negative zero.
  value = bNegative ? 0.0 - parsed : parsed;
  return true;
}
