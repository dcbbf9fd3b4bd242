/*
 * Turns the text of a scalar expression into a flat list of postfix steps and runs that list on a
 * small fixed stack. The compiler descends through conditional, infix and operand levels,
 * appending a step once the operands it needs have been emitted. While doing so it tracks how many
 * values would be waiting, and this lets the evaluation run without bounds checks of its own.
 * Compile must succeed before Evaluate gives a value; a failed compilation leaves no steps behind.
 */
#include "library/eval/scalar_expression.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/eval/expression_syntax.h"
#include "shell/core/return_codes.h"
#include "shell/values/decimal_text.h"

// Recursive descent in the shape of CExEval's, emitting steps where CExEval
// computes; every point where CExEval fails is a refusal here.
class CScalarExpression::CCompiler {
 public:
  // The cursor points into the member copy, so m_strText has to stay declared before m_pszCursor.
  // The copy's terminator also lets the parser look one character ahead at the end.
  CCompiler(std::wstring_view text, CScalarExpression& expression)
      : m_strText(text), m_pszCursor(m_strText.c_str()), m_expression(expression) {}

  // Text left over is a refusal: "1 )" stops before the bracket and fails here.
  bool Compile() {
    if (!Conditional()) return false;
    SkipBlank();
    return m_pszCursor == m_strText.c_str() + m_strText.size();
  }

 private:
  // Both branches are compiled and later computed, and kChoose then picks one, so a failure in the
  // branch not taken still fails the whole. A branch is an infix expression; a further "?:" inside
  // it needs parentheses.
  bool Conditional() {
    if (!Infix(0)) return false;
    if (*m_pszCursor != L'?' || !OpensConditional(m_pszCursor)) return true;
    ++m_pszCursor;
    if (!Infix(0)) return false;
    SkipBlank();
    if (*m_pszCursor != L':') return false;
    ++m_pszCursor;
    return Infix(0) && Emit({.m_kind = SStep::kChoose}, -2);
  }

  bool Infix(int level) {
    if (!Operand()) return false;
    bool bMarker = false;
    int opLevel = 0;
    while (const SInfixOperator* op = TakeInfixOperator(level, m_pszCursor, bMarker, opLevel)) {
      // Reading the right side one level higher makes equal operators group from the left: 8 - 3 -
      // 2 becomes 8 3 - 2 -, which is 3.
      if (!Infix(opLevel + 1)) return false;
      // The result can be ignored, as a step that lowers the count cannot exceed the stack limit.
      Emit({.m_kind = SStep::kInfix, .m_bMarker = bMarker, .m_pOperator = op}, -1);
    }
    return true;
  }

  bool Operand() {
    // A slot's number may bring a "-" of its own: one operand level more.
    if (m_nDepth + 1 >= kMaxOperandDepth) return false;
    ++m_nDepth;
    const bool bDone = OperandAtDepth();
    --m_nDepth;
    return bDone;
  }

  bool OperandAtDepth() {
    SkipBlank();
    const wchar_t c = *m_pszCursor;
    if (c == L'(' || c == L'|') {
      ++m_pszCursor;
      if (!Conditional()) return false;
      SkipBlank();
      if (*m_pszCursor != (c == L'(' ? L')' : L'|')) return false;
      ++m_pszCursor;
      // Parentheses need no step, since postfix order already carries the grouping.
      return c == L'(' || Emit({.m_kind = SStep::kAbs}, 0);
    }
    if (c == L'-' || (c == L'!' && m_pszCursor[1] != L'=')) {
      ++m_pszCursor;
      // The sign takes a single operand and so binds tighter than any infix operator: -2 ^ 2
      // negates first and gives 4.
      return Operand() && Emit({.m_kind = c == L'-' ? SStep::kNegate : SStep::kNot}, 0);
    }
    if (IsSlotChar(c)) {
      ++m_pszCursor;
      const int slot = c - kFirstSlotChar;
      // Slots 2 and 0 alone still make the count 3, because values are passed by position.
      m_expression.m_nSlotCount = std::max(m_expression.m_nSlotCount, slot + 1);
      return Emit({.m_kind = SStep::kSlot, .m_nSlot = slot}, 1);
    }
    if (!StartsNumber(m_pszCursor)) return false;
    size_t length = 0;
    double number = 0.0;
    const std::wstring_view rest(m_pszCursor, m_strText.c_str() + m_strText.size());
    if (!ReadDecimalNumber(rest, length, number)) return false;
    m_pszCursor += length;
    return Emit({.m_kind = SStep::kNumber, .m_dNumber = number}, 1);
  }

  // Appends the step, which changes the count of waiting values by delta.
  bool Emit(const SStep& step, int delta) {
    // Mirrors the evaluation's top step by step; a left-grouped chain needs two places, while each
    // nested right operand adds one.
    m_nStack += delta;
    if (m_nStack > kMaxStack) return false;
    m_expression.m_steps.push_back(step);
    return true;
  }

  void SkipBlank() {
    if (*m_pszCursor == L' ') ++m_pszCursor;
  }

  const std::wstring m_strText;
  const wchar_t* m_pszCursor;
  CScalarExpression& m_expression;
  int m_nDepth = 0;
  int m_nStack = 0;
};

bool CScalarExpression::Compile(std::wstring_view text) {
  m_steps.clear();
  m_nSlotCount = 0;
  // Every step reads at least one character: one allocation, not a
  // reallocation at every doubling, then trimmed to what was used.
  m_steps.reserve(text.size());
  if (CCompiler(text, *this).Compile()) {
    m_steps.shrink_to_fit();
    return true;
  }
  m_steps.clear();
  m_nSlotCount = 0;
  return false;
}

// The caller supplies at least GetSlotCount() values, as the slot index is not checked here. On
// failure value stays unwritten.
int32_t CScalarExpression::Evaluate(std::span<const double> slots, double& value) const {
  if (m_steps.empty()) return rc::kEmptyExpression;
  double stack[kMaxStack];
  int top = 0;  // values waiting
  for (const SStep& step : m_steps) {
    switch (step.m_kind) {
      case SStep::kNumber:
        stack[top++] = step.m_dNumber;
        break;
      case SStep::kSlot:
        stack[top++] = slots[static_cast<size_t>(step.m_nSlot)];
        break;
      case SStep::kInfix:
        --top;
        // The right operand sits at top, and the result replaces the left one below it.
        if (!step.m_pOperator->m_pfnApplyScalar(stack[top - 1], stack[top], step.m_bMarker))
          return step.m_pOperator->m_nCode;
        break;
      case SStep::kNegate:
        // Subtracting from 0.0 gives +0 for a zero operand, where a plain minus would give -0.
        stack[top - 1] = 0.0 - stack[top - 1];
        break;
      case SStep::kNot:
        stack[top - 1] = stack[top - 1] == 0.0 ? 1.0 : 0.0;
        break;
      case SStep::kAbs:
        stack[top - 1] = std::fabs(stack[top - 1]);
        break;
      case SStep::kChoose:
        top -= 2;
        // For 1 ? 5 : 7 the stack holds 1, 5, 7 and top drops from 3 to 1, so the 5 overwrites the
        // 1. A NaN condition differs from 0 and takes the first branch.
        stack[top - 1] = stack[top - 1] != 0.0 ? stack[top] : stack[top + 1];
        break;
    }
  }
  value = stack[0];
  return 0;
}
