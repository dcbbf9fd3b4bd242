// What the mark of a write that an end cut short must not break costs while
// no signal has come: the WAVE writer, the log and every replaced file take
// one per write (a block of frames, a log line, a file).
#include <benchmark/benchmark.h>

#include "platform/process/end_cut.h"

namespace {

void UncutWrite(benchmark::State& state) {
  for (auto _ : state) {
    platform::CUncutWrite uncut;
    benchmark::DoNotOptimize(&uncut);
  }
}
BENCHMARK(UncutWrite);

void NestedUncutWrite(benchmark::State& state) {
  platform::CUncutWrite outer;
  for (auto _ : state) {
    platform::CUncutWrite uncut;
    benchmark::DoNotOptimize(&uncut);
  }
}
BENCHMARK(NestedUncutWrite);

}  // namespace

BENCHMARK_MAIN();
