#include "library/commands/eval_command.h"

#include <memory>

#include "library/eval/ex_eval.h"
#include "library/eval/shell_eval_resolver.h"
#include "shell/core/shell.h"
#include "shell/values/number_text.h"

namespace {
constexpr int32_t kNotAnExpression = 299;
constexpr int32_t kNoReason = 7;
}  // namespace

int32_t EvalCommand(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry>,
                    int32_t mode, std::wstring& result) {
  result = JoinCommandWords(argv.first(static_cast<size_t>(argc)), true);
  CShellEvalResolver resolver(shell);
  CExEval eval(resolver);
  eval.SetExpression(result);
  if (eval.Evaluate()) {
    const CNumMatrix& value = *eval.GetResult();
    if (value.IsScalar() && shell.OfferScalarResult(value.GetAt(0, 0))) {
      result = FormatNumber(value.GetAt(0, 0));
      return 0;
    }
    std::wstring name;
    if (shell.AddNumericTemp(name, *eval.GetResult())) {
      result = name;
      return 0;
    }
  }
  result.clear();
  if (mode == 1) return kNotAnExpression;
  return eval.GetError() != 0 ? eval.GetError() : kNoReason;
}
