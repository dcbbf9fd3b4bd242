// Numeric expressions with the built-in functions over a few named values.
#include "fuzz/fuzz_input.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  using EKind = CFakeEvalResolver::EKind;
  CFakeEvalResolver resolver;
  CNumMatrix matrix;
  matrix.CreateFilled(2.5, 3, 2);
  resolver.Set(L"t", EKind::kTable, matrix);
  resolver.Set(L"v", EKind::kTemporary, CNumMatrix(7.0));
  resolver.Set(L"p", EKind::kPort, matrix);
  resolver.Set(L"none", EKind::kTemporary, CNumMatrix());
  // One evaluator and one resolver serve all lines of an input, so each expression meets whatever
  // state the earlier ones left.
  CExEval eval(resolver);
  for (const std::wstring& line : FuzzLines(FuzzText(pData, nSize))) {
    eval.SetExpression(line);
    // Nothing is compared afterwards; the input only has to get through evaluation.
    eval.Evaluate();
  }
  return 0;
}
