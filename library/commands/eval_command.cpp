#include "library/commands/eval_command.h"

#include <array>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/eval/ex_eval.h"
#include "library/eval/expression_syntax.h"
#include "library/eval/scalar_expression.h"
#include "library/eval/shell_eval_resolver.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell.h"
#include "shell/language/macro_statement.h"

namespace {

// The end of an evaluation, value being none after a failure: 0 with the
// value handed on, else the failure's code (for EVALCHECK always 299).
int32_t HandOn(CShell& shell, const CNumMatrix* pValue, int32_t nError, int32_t mode, std::wstring& result) {
  result.clear();
  if (pValue) {
    if (pValue->IsScalar() && shell.OfferScalarResult(pValue->GetAt(0, 0))) return 0;
    if (shell.AddNumericTemp(result, *pValue)) return 0;
    result.clear();
  }
  if (mode == 1) return rc::kNotAnExpression;
  return nError != 0 ? nError : rc::kNotExecuted;
}

// An EVAL statement's expression with a slot for each variable it reads. It
// runs while every variable holds one number: the number it keeps, or a text
// that reads as one; the expanded text is then never made. Only one that
// raises to a power (kPowers) asks whether the power's guard has a line to
// tell: the others never change the answer.
template <bool kPowers>
class CCompiledEval : public CCompiledWords {
 public:
  CCompiledEval(int32_t mode, std::vector<std::wstring> names) : m_nMode(mode), m_names(std::move(names)) {}

  bool Compile(std::wstring_view text) { return m_expression.Compile(text); }

  bool Run(CShell& shell, std::wstring& value, int32_t& nCode) const override {
    std::array<double, CScalarExpression::kMaxSlots> operands;
    for (size_t k = 0; k < m_names.size(); ++k) {
      double& operand = operands[k];
      if (!shell.ReadVariableNumber(m_names[k], operand, ReadOperandText)) return false;
      // A kept -0 has the text "-0", which reads as 0 - 0.
      if (operand == 0.0) operand = 0.0;
    }
    double result = 0.0;
    const int32_t nError = m_expression.Evaluate(std::span(operands.data(), m_names.size()), result);
    if (kPowers && PowGuardNoticeWaits()) [[unlikely]] {
      CShellEvalResolver resolver(shell);
      TellPowGuardOnce(resolver);
    }
    const CNumMatrix matrix(result);
    nCode = HandOn(shell, nError == 0 ? &matrix : nullptr, nError, m_nMode, value);
    return true;
  }

 private:
  const int32_t m_nMode;
  const std::vector<std::wstring> m_names;  // of the variable in each slot
  CScalarExpression m_expression;
};

template <bool kPowers>
std::shared_ptr<const CCompiledWords> CompileEval(int32_t mode, std::vector<std::wstring> names,
                                                  std::wstring_view expression) {
  auto pCompiled = std::make_shared<CCompiledEval<kPowers>>(mode, std::move(names));
  if (!pCompiled->Compile(expression)) return nullptr;
  return pCompiled;
}

}  // namespace

int32_t EvalCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                    int32_t mode, std::wstring& result) {
  result = JoinCommandWords(argv.first(static_cast<size_t>(argc)), true);
  CShellEvalResolver resolver(shell);
  CExEval eval(resolver);
  eval.SetExpression(result);
  const bool bDone = eval.Evaluate();
  const int32_t nCode = HandOn(shell, bDone ? eval.GetResult() : nullptr, eval.GetError(), mode, result);
  if (nCode == eval.GetError()) shell.SetReturnDetail(nCode, eval.GetFailureText());
  return nCode;
}

std::shared_ptr<const CCompiledWords> CompileEvalWords(const MacroStatement& statement) {
  if (statement.m_nType & kStatementWordsItemRefs) return nullptr;
  // The words with a slot for each variable; no other character outside
  // ASCII reads as part of an expression.
  std::wstring text;
  std::vector<std::wstring> names;
  for (const MacroWord& word : statement.m_words) {
    if (word.m_nKind == MacroWord::kText) {
      for (wchar_t c : word.m_strText)
        if (c >= 128) return nullptr;
      text += word.m_strText;
    } else if (word.m_nKind == MacroWord::kVariable && names.size() < CScalarExpression::kMaxSlots) {
      text += CScalarExpression::SlotChar(static_cast<int>(names.size()));
      names.push_back(word.m_strText);
    } else {
      return nullptr;
    }
  }
  // Split and joined as the command's words are: a number written for a
  // slot holds no blank, so it splits as the slot does.
  std::vector<CommandWord> words;
  if (SplitCommandWords(text, words) >= kMaxCommandWords) return nullptr;
  std::wstring expression;
  CollapseBlanks(JoinCommandWords(words, true), expression);
  const int32_t mode = GetBuiltinCommand(statement.m_nArgument).m_nMode;
  // Within the scalar grammar a "^" is only ever the power's operator.
  if (expression.find(L'^') != std::wstring::npos) return CompileEval<true>(mode, std::move(names), expression);
  return CompileEval<false>(mode, std::move(names), expression);
}
