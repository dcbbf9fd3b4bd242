#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct SInfixOperator;

// An expression compiled once and computed over scalars many times. Its
// text may hold slots: characters that stand for operands whose values come
// with each evaluation (a statement's variables). Only the scalar part of
// the grammar compiles: numbers, slots, the infix operators with their
// element-wise marker, "-", "!", "|...|", parentheses and "?:". A name, a
// call, or a text that does not read as an expression does not compile.
//
// Evaluating gives what CExEval gives for the text with each slot's value
// written in as a number, return code included, provided each value is what
// ReadOperandText reads from that number's text: the grammar is walked the
// same way, and wherever a written number could read differently from a
// slot (after a "?" or before a digit, say) the text does not compile.
// Immutable once compiled, so threads may share one.
class CScalarExpression {
 public:
  static constexpr int kMaxSlots = 32;
  // The character that stands for slot k (0 to kMaxSlots - 1).
  static constexpr wchar_t SlotChar(int k) { return static_cast<wchar_t>(kFirstSlotChar + k); }
  static constexpr bool IsSlotChar(wchar_t c) { return c >= kFirstSlotChar && c < kFirstSlotChar + kMaxSlots; }

  // Compiles a text whose blanks are collapsed (CollapseBlanks); false, and
  // nothing to evaluate, when it lies outside the scalar grammar.
  bool Compile(std::wstring_view text);
  // How many slots the evaluation reads (the highest used, plus 1).
  int GetSlotCount() const { return m_nSlotCount; }
  // 0 with the value, or the return code of the failure.
  int32_t Evaluate(std::span<const double> slots, double& value) const;

 private:
  static constexpr wchar_t kFirstSlotChar = 0xE000;  // private use
  // Values waiting for their operator at once, at most.
  static constexpr int kMaxStack = 64;

  // One step of the evaluation, in postfix order.
  struct SStep {
    enum EKind : uint8_t { kNumber, kSlot, kInfix, kNegate, kNot, kAbs, kChoose };
    EKind m_kind = kNumber;
    bool m_bMarker = false;                        // kInfix: "?" before the operator
    int m_nSlot = 0;                               // kSlot
    double m_dNumber = 0.0;                        // kNumber
    const SInfixOperator* m_pOperator = nullptr;  // kInfix
  };
  class CCompiler;

  std::vector<SStep> m_steps;
  int m_nSlotCount = 0;
};
