#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "library/eval/matrix_operators.h"

// The pieces of the expression grammar that the evaluator (CExEval) and the
// scalar compiler (CScalarExpression) share, so that both read a text alike.

inline bool IsExpressionLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
inline bool IsExpressionDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
inline bool IsExpressionAlphanumeric(wchar_t c) { return IsExpressionLetter(c) || IsExpressionDigit(c); }

// A number operand starts here: a digit, or a point before one.
inline bool StartsNumber(const wchar_t* text) {
  return IsExpressionDigit(text[0]) || (text[0] == L'.' && IsExpressionDigit(text[1]));
}

// The "?" at text opens the middle part of a conditional; otherwise it is
// an element-wise marker or left over.
inline bool OpensConditional(const wchar_t* text) {
  const wchar_t next = text[1];
  return IsExpressionAlphanumeric(next) || next == L' ' || next == L'(';
}

// Deep enough for any written expression, shallow enough for a thread's
// stack: each operand level costs the frames of every grammar level.
inline constexpr int kMaxOperandDepth = 256;

struct SInfixOperator {
  const wchar_t* m_pszToken;  // one or two characters
  MatrixOperator m_pfnApply;
  ScalarOperator m_pfnApplyScalar;
  int32_t m_nCode;  // return code when the operator does not compute
};

// Infix levels from the lowest precedence ("||", 0) to the highest ("^", 5).
inline constexpr int kInfixLevelCount = 6;

// The operator at text of the lowest level from `level` up, with that level
// in opLevel; none when no operator of these levels starts there.
const SInfixOperator* MatchInfixOperator(int level, const wchar_t* text, int& opLevel);

// After an operand (texts have their blanks collapsed): the next operator
// of the levels from `level` up, perhaps marked element-wise by a "?"
// before it. The cursor moves past it; with none, it moves past a blank only.
const SInfixOperator* TakeInfixOperator(int level, const wchar_t*& cursor, bool& bMarker, int& opLevel);

// The text with leading and trailing blanks and tabs dropped and every inner
// run of them made one blank, written to out.
void CollapseBlanks(std::wstring_view text, std::wstring& out);

// A text that, written into an expression where an operand stands, reads as
// exactly one number: an optional "-" before a number (a negative number is
// read as 0 - number, as the "-" operator computes it). False for any other.
bool ReadOperandText(std::wstring_view text, double& value);
