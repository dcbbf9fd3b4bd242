// Speed of long expressions, 1+1+...+1 with 100,000 to 400,000 terms: a
// macro line "#x := EVAL ..." loaded and compiled, and the same text
// evaluated. Both are linear when the time per term stays the same.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "library/commands/builtin_command_table.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "shell/language/source_registry.h"

namespace {

std::wstring SumOfOnes(int64_t terms) {
  std::wstring text = L"1";
  text.reserve(static_cast<size_t>(terms) * 2);
  for (int64_t k = 1; k < terms; ++k) text += L"+1";
  return text;
}

void LoadLongEvalLine(benchmark::State& state) {
  BuildCommandTable();  // registers the compiler of EVAL statements
  const std::vector<std::wstring> rows = {L"[MACRO m]", L"#x := EVAL " + SumOfOnes(state.range(0)), L"EXIT 0"};
  for (auto _ : state) {
    CSourceRegistry registry;
    NamedList constants(true);
    const bool bLoaded = registry.LoadSourceTable(rows, constants, nullptr);
    benchmark::DoNotOptimize(bLoaded);
    if (!bLoaded) state.SkipWithError("the line did not load");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void EvaluateLongExpression(benchmark::State& state) {
  const std::wstring text = SumOfOnes(state.range(0));
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  for (auto _ : state) {
    eval.SetExpression(text);
    if (!eval.Evaluate()) state.SkipWithError("evaluation failed");
    benchmark::DoNotOptimize(eval.GetResult());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(LoadLongEvalLine)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);
BENCHMARK(EvaluateLongExpression)->Arg(100000)->Arg(200000)->Arg(400000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
