// Speed of the expression evaluator: parsing and computing a five-operator
// expression over scalars, and the same expression element-wise over
// vectors, with operands from a resolver that copies them out of a map;
// beside it, the scalar expression compiled once with slots for operands.
#include <benchmark/benchmark.h>

#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/eval/scalar_expression.h"

namespace {

using EKind = CFakeEvalResolver::EKind;

CNumMatrix Ramp(int rows, double start) {
  CNumMatrix vector(rows, 1);
  int k = 0;
  while (double* element = vector.NextElement(k)) *element = start + k * 0.001;
  return vector;
}

// Each iteration is one EVAL: the text is set and evaluated anew.
void ScalarExpression(benchmark::State& state) {
  CFakeEvalResolver resolver;
  resolver.Set(L"a", EKind::kTable, CNumMatrix(1.5));
  resolver.Set(L"b", EKind::kTemporary, CNumMatrix(2.5));
  resolver.Set(L"c", EKind::kPort, CNumMatrix(3.5));
  CExEval eval(resolver);
  for (auto _ : state) {
    eval.SetExpression(L"(a + 2) * b - c / 4 + a");
    if (!eval.Evaluate()) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(eval.GetResult());
  }
  state.SetItemsProcessed(state.iterations());
}

// Each iteration computes the compiled expression with new slot values.
void CompiledScalarExpression(benchmark::State& state) {
  std::wstring text = L"(a + 2) * b - c / 4 + a";
  for (wchar_t& c : text)
    if (c >= L'a' && c <= L'c') c = CScalarExpression::SlotChar(c - L'a');
  CScalarExpression expression;
  if (!expression.Compile(text)) state.SkipWithError("not compiled");
  double slots[] = {1.5, 2.5, 3.5};
  for (auto _ : state) {
    double value = 0.0;
    if (expression.Evaluate(slots, value) != 0) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(value);
    slots[0] += 1.0;
  }
  state.SetItemsProcessed(state.iterations());
}

void VectorExpression(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  CFakeEvalResolver resolver;
  resolver.Set(L"a", EKind::kTable, Ramp(rows, 1.0));
  resolver.Set(L"b", EKind::kTemporary, Ramp(rows, 2.0));
  resolver.Set(L"c", EKind::kPort, Ramp(rows, 3.0));
  CExEval eval(resolver);
  for (auto _ : state) {
    eval.SetExpression(L"(a + 2) ?* b - c / 4 + a");
    if (!eval.Evaluate()) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(eval.GetResult());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

}  // namespace

BENCHMARK(ScalarExpression)->Iterations(1000000);
BENCHMARK(CompiledScalarExpression);
BENCHMARK(VectorExpression)->Arg(1000)->Arg(1000000);

BENCHMARK_MAIN();
