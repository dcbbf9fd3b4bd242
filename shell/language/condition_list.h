#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shell/language/command_words.h"

// Evaluates the expanded condition words of IF, IFNOT, WHILE, FOR and COND:
// comparisons a OP b joined by logical operators (|| OR && AND), combined
// strictly from left to right. Returns 0 with the result and the number of
// words consumed, 2 when the count is not 4k - 1, 12 for an unknown
// operator; the result is then undefined.
int32_t EvaluateConditionList(std::span<const CommandWord> words, bool& bResult, size_t& nConsumed);

// The compare-operator index of the word (case-insensitive), or -1.
int FindCompareOperator(std::wstring_view word);

// One side of a comparison: its text and what is known of its number
// beforehand (an ordering operator parses the text when nothing is).
struct SCompareOperand {
  enum ENumber : uint8_t { kUnknown, kNotNumber, kNumber };
  std::wstring_view m_text;
  ENumber m_nNumber = kUnknown;
  double m_dNumber = 0;
};
// a OP b for the compare-operator index nOperator.
bool CompareOperands(int nOperator, const SCompareOperand& a, const SCompareOperand& b);
// True for ||, OR, && and AND (case-insensitive); bAnd tells which.
bool IsLogicalOperator(std::wstring_view word, bool* pAnd = nullptr);
