// Variable set and get through a shell's scopes, and number parsing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/core/shell_env.h"
#include "shell/values/number_parser.h"

namespace {

// The one shell outlives every pass, so after the first 1000 sets the work is overwriting existing
// names: with a count of 100000, each name is set and read 100 times per pass.
void SetAndGetVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  CShellEnv env(0);
  CShell shell(&env, nullptr);
  std::vector<std::wstring> names;
  // One name in four carries the @ prefix: i = 0 gives @v0, i = 1 gives v1, and i = 4 gives @v4.
  for (int i = 0; i < 1000; ++i) names.push_back((i % 4 == 0 ? L"@v" : L"v") + std::to_wstring(i));
  for (auto _ : state) {
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
      const std::wstring& name = names[i % names.size()];
      shell.SetVariable(name, std::to_wstring(i));
      total += shell.GetVariable(name).size();
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

void ParseNumbers(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  // The texts take turns by i % 5, so a count of 1000000 parses each form 200000 times, and the
  // time per item is their average.
  const std::wstring texts[] = {L"42", L"-3.25e-2", L"0x1F", L"2*pi+1", L"sqrt(2)/3"};
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < count; ++i) {
      double value = 0;
      if (ParseNumber(texts[i % 5], value)) sum += value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(SetAndGetVariables)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseNumbers)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
