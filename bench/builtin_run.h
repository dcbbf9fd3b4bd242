/*
 * Calls a built-in repeatedly with one evaluator and one argument array, then turns the iterations
 * into an items-per-second rate.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "library/eval/builtin_function.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "shell/values/num_matrix.h"

// Times one built-in function over `args`, counting `items` elements a call.
template <typename F>
void RunBuiltin(benchmark::State& state, F builtin, std::vector<CNumMatrix> args, int64_t items) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  const auto count = static_cast<int32_t>(args.size());
  // Padding comes after the count is read, so the built-in is told only of the caller's arguments.
  args.resize(kMaxCallArgs);
  for (auto _ : state) {
    // A new result each pass keeps its construction and destruction inside the timing.
    CNumMatrix result;
    if (!builtin(eval, count, args.data(), result)) state.SkipWithError("the function failed");
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * items);
}
