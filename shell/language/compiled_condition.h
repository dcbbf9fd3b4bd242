#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/condition_list.h"
#include "shell/language/presplit_words.h"

// A condition of IF, WHILE, FOR or COND whose words and operators its
// literal text fixes, resolved once when the macro is loaded. Its operands
// are literal texts, variable references standing alone as a word ($#x or
// '$#x') and quoted words of literal and variable parts. Never changed once
// made, so shells on several threads share it.
class CCompiledCondition {
 public:
  // The compiled form of a condition's words, or null where values may
  // change its words or operators (a plain word that joins a variable to
  // other parts, a variable in an operator's place) or where the textual
  // evaluation refuses the list.
  static std::shared_ptr<const CCompiledCondition> Compile(const CPresplitWords& words);

  // The variables whose values Evaluate takes, in that order.
  const std::vector<std::wstring>& GetVariables() const { return m_variables; }

  // The result the expanded and split text gives for these values. False
  // when a value would cut the text into other words (a quote marker, or in
  // a plain operand a blank or no text at all): the caller then evaluates
  // the text itself.
  bool Evaluate(std::span<const std::wstring_view> values, bool& bResult) const;

 private:
  struct SPart {
    bool m_bVariable = false;
    size_t m_nVariable = 0;  // for a variable
    std::wstring m_strText;  // for literal text
  };
  struct SOperand {
    enum EKind : uint8_t { kLiteral, kVariable, kParts };
    EKind m_nKind = kLiteral;
    SCompareOperand::ENumber m_nNumber = SCompareOperand::kUnknown;  // a literal's number
    double m_dNumber = 0;
    size_t m_nVariable = 0;
    std::wstring m_strText;
    std::vector<SPart> m_parts;
  };
  struct SComparison {
    SOperand m_a;
    int m_nOperator = 0;
    SOperand m_b;
    bool m_bAnd = false;  // how it joins the result before it
  };
  class CBuilder;

  SCompareOperand Resolve(const SOperand& operand, std::span<const std::wstring_view> values,
                          std::wstring& buffer) const;

  std::vector<std::wstring> m_variables;
  std::vector<bool> m_plainVariables;  // true where a variable is a plain word
  std::vector<SComparison> m_comparisons;
};
