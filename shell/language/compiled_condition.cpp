#include "shell/language/compiled_condition.h"

#include <algorithm>

#include "platform/sync/thread_owned.h"
#include "shell/language/macro_markers.h"
#include "shell/values/number_parser.h"

// Resolves the words into comparisons, numbering the variables.
class CCompiledCondition::CBuilder {
 public:
  explicit CBuilder(CCompiledCondition& condition) : m_condition(condition) {}

  bool Build(const std::vector<CPresplitWords::SWord>& words) {
    const size_t n = words.size();
    if (n < 3 || n % 4 != 3) return false;
    for (size_t i = 0; i < n; i += 4) {
      SComparison comparison;
      const std::wstring* pOperator = LiteralText(words[i + 1]);
      comparison.m_nOperator = pOperator ? FindCompareOperator(*pOperator) : -1;
      if (comparison.m_nOperator < 0) return false;
      if (i > 0) {
        const std::wstring* pLogical = LiteralText(words[i - 1]);
        if (!pLogical || !IsLogicalOperator(*pLogical, &comparison.m_bAnd)) return false;
      }
      if (!MakeOperand(words[i], comparison.m_a) || !MakeOperand(words[i + 2], comparison.m_b)) return false;
      m_condition.m_comparisons.push_back(std::move(comparison));
    }
    return true;
  }

 private:
  // The text of a word without variables, or null.
  static const std::wstring* LiteralText(const CPresplitWords::SWord& word) {
    static const std::wstring kEmpty;
    if (word.m_parts.empty()) return &kEmpty;
    return word.m_parts.size() == 1 && !word.m_parts[0].m_bVariable ? &word.m_parts[0].m_strText : nullptr;
  }

  // A plain word is a literal or one variable; a quoted word may also join
  // literal and variable parts.
  bool MakeOperand(const CPresplitWords::SWord& word, SOperand& operand) {
    const bool bQuoted = word.m_cKind == CommandWord::kQuoted;
    if (const std::wstring* pText = LiteralText(word)) {
      operand.m_nKind = SOperand::kLiteral;
      operand.m_strText = *pText;
      ReadLiteralNumber(operand);
      return true;
    }
    if (word.m_parts.size() == 1) {
      operand.m_nKind = SOperand::kVariable;
      operand.m_nVariable = AddVariable(word.m_parts[0].m_strText, !bQuoted);
      return true;
    }
    if (!bQuoted) return false;
    operand.m_nKind = SOperand::kParts;
    for (const CPresplitWords::SPart& part : word.m_parts) {
      if (part.m_bVariable)
        operand.m_parts.push_back({true, AddVariable(part.m_strText, false), {}});
      else
        operand.m_parts.push_back({false, 0, part.m_strText});
    }
    return true;
  }
  // The variable's index; a plain word makes its values meet the stricter
  // test.
  size_t AddVariable(const std::wstring& name, bool bPlain) {
    auto& variables = m_condition.m_variables;
    size_t nIndex = std::find(variables.begin(), variables.end(), name) - variables.begin();
    if (nIndex == variables.size()) {
      variables.push_back(name);
      m_condition.m_plainVariables.push_back(false);
    }
    if (bPlain) m_condition.m_plainVariables[nIndex] = true;
    return nIndex;
  }
  // A literal's number is read once unless it names functions, which may
  // draw a random number on every pass.
  static void ReadLiteralNumber(SOperand& operand) {
    switch (ClassifyNumberText(operand.m_strText)) {
      case ENumberText::kNever:
        operand.m_nNumber = SCompareOperand::kNotNumber;
        break;
      case ENumberText::kConstant:
        operand.m_nNumber =
            ParseNumber(operand.m_strText, operand.m_dNumber) ? SCompareOperand::kNumber : SCompareOperand::kNotNumber;
        break;
      case ENumberText::kWithFunction:
        operand.m_nNumber = SCompareOperand::kUnknown;
        break;
    }
  }

  CCompiledCondition& m_condition;
};

std::shared_ptr<const CCompiledCondition> CCompiledCondition::Compile(const CPresplitWords& words) {
  auto pCondition = std::make_shared<CCompiledCondition>();
  if (!CBuilder(*pCondition).Build(words.GetWords())) return nullptr;
  return pCondition;
}

bool CCompiledCondition::Evaluate(std::span<const std::wstring_view> values, bool& bResult) const {
  // Every value is checked before anything is compared: a function in an
  // operand may draw a random number, and the textual evaluation that takes
  // over must find the generator untouched.
  for (size_t i = 0; i < m_variables.size(); ++i) {
    const bool bPlain = m_plainVariables[i];
    if (bPlain && values[i].empty()) return false;
    for (wchar_t c : values[i])
      if (c == kMarkerQuote || (bPlain && IsBlankChar(c))) return false;
  }
  // Texts of quoted words with several parts; the comparisons call no
  // macro code, so one pair per thread serves.
  struct SScratch {
    std::wstring left, right;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [left, right] = platform::ThreadOwned(t_pScratch);
  bool bValue = false;
  for (const SComparison& comparison : m_comparisons) {
    bool bThis = CompareOperands(comparison.m_nOperator, Resolve(comparison.m_a, values, left),
                                 Resolve(comparison.m_b, values, right));
    if (&comparison == &m_comparisons.front())
      bValue = bThis;
    else
      bValue = comparison.m_bAnd ? (bValue && bThis) : (bValue || bThis);
  }
  bResult = bValue;
  return true;
}

SCompareOperand CCompiledCondition::Resolve(const SOperand& operand, std::span<const std::wstring_view> values,
                                            std::wstring& buffer) const {
  switch (operand.m_nKind) {
    case SOperand::kLiteral:
      return {operand.m_strText, operand.m_nNumber, operand.m_dNumber};
    case SOperand::kVariable:
      return {values[operand.m_nVariable]};
    case SOperand::kParts:
      break;
  }
  buffer.clear();
  for (const SPart& part : operand.m_parts)
    buffer += part.m_bVariable ? values[part.m_nVariable] : std::wstring_view(part.m_strText);
  return {buffer};
}
