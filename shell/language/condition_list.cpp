/*
 * Evaluates conditions that are already split into words. The list is walked four words at a time:
 * each step looks up the operator, compares its two operands and folds the outcome into a running
 * value. An operator's position in one table carries its meaning, so the lookup and the comparison
 * depend on the same order.
 */
#include "shell/language/condition_list.h"

#include <algorithm>
#include <iterator>

#include "shell/core/key_compare.h"
#include "shell/core/return_codes.h"
#include "shell/language/name_check.h"
#include "shell/language/wildcard_match.h"
#include "shell/values/number_parser.h"

namespace {

constexpr std::wstring_view kCompareOperators[] = {L"=SI", L"!SI", L"=SR", L"!SR", L"=NI", L"!NI", L"=NR", L"!NR",
                                                L"<",   L"<=",  L"==",  L"!=",  L">=",  L">"};
constexpr int kFirstOrdering = 8;

int CompareTexts(std::wstring_view a, std::wstring_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    wchar_t ca = FoldCase(a[i]), cb = FoldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool ReadsAsNumber(const SCompareOperand& operand, double& value) {
  if (operand.m_nNumber == SCompareOperand::kUnknown) return ParseNumber(operand.m_text, value);
  value = operand.m_dNumber;
  return operand.m_nNumber == SCompareOperand::kNumber;
}

}  // namespace

int FindCompareOperator(std::wstring_view word) {
  for (size_t i = 0; i < std::size(kCompareOperators); ++i)
    if (EqualNoCase(word, kCompareOperators[i])) return static_cast<int>(i);
  return -1;
}

bool CompareOperands(int nOperator, const SCompareOperand& a, const SCompareOperand& b) {
  if (nOperator < kFirstOrdering) {
    // The index encodes the variant. For !NR, index 7: 7 % 2 = 1 negates, 7 / 2 = 3 is odd so case
    // counts, and 7 >= 4 demands valid names.
    bool bNegate = nOperator % 2 == 1;
    bool bCaseSensitive = (nOperator / 2) % 2 == 1;
    bool bNames = nOperator >= 4;
    // An invalid name counts as no match, so the negated operators then yield true.
    bool bMatch = (!bNames || (IsValidItemName(a.m_text, false) && IsValidItemName(b.m_text, true))) &&
                  WildcardMatch(b.m_text, a.m_text, bCaseSensitive);
    return bMatch != bNegate;
  }
  double dA = 0, dB = 0;
  int nSign;
  // One operand that is no number makes the whole comparison textual: 10 < abc compares '1' with
  // 'a'.
  if (ReadsAsNumber(a, dA) && ReadsAsNumber(b, dB))
    nSign = dA < dB ? -1 : (dA > dB ? 1 : 0);
  else
    nSign = CompareTexts(a.m_text, b.m_text);
  switch (nOperator - kFirstOrdering) {
    case 0: return nSign < 0;
    case 1: return nSign <= 0;
    case 2: return nSign == 0;
    case 3: return nSign != 0;
    case 4: return nSign >= 0;
    default: return nSign > 0;
  }
}

bool IsLogicalOperator(std::wstring_view word, bool* pAnd) {
  bool bAnd = word == L"&&" || EqualNoCase(word, L"AND");
  bool bOr = word == L"||" || EqualNoCase(word, L"OR");
  if (pAnd) *pAnd = bAnd;
  return bAnd || bOr;
}

int32_t EvaluateConditionList(std::span<const CommandWord> words, bool& bResult, size_t& nConsumed) {
  size_t n = words.size();
  // Seven words give k = 2 and 4 * 2 - 1 = 7. Four words give k = 1, which needs 3, and are
  // refused; an empty list gives k = 0.
  size_t k = (n + 1) / 4;
  if (k < 1 || n != 4 * k - 1) return rc::kTooFewArguments;
  bool bValue = false;
  for (size_t i = 0; i < k; ++i) {
    const CommandWord* pTriple = &words[4 * i];
    int nOperator = FindCompareOperator(pTriple[1].m_strText);
    if (nOperator < 0) return rc::kConditionSyntaxError;
    // Compared even when the running value is already settled, so an operand's functions still run
    // and later syntax errors are still found.
    bool bThis = CompareOperands(nOperator, {pTriple[0].m_strText}, {pTriple[2].m_strText});
    if (i == 0) {
      bValue = bThis;
      continue;
    }
    bool bAnd = false;
    if (!IsLogicalOperator(words[4 * i - 1].m_strText, &bAnd)) return rc::kConditionSyntaxError;
    bValue = bAnd ? (bValue && bThis) : (bValue || bThis);
  }
  bResult = bValue;
  nConsumed = n;
  return 0;
}
