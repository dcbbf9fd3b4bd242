// Smooth and ASeg1 on a curve of 10^6 values, with windows of 3 and of 1001
// values (half widths 1 and 500): the cost of the moving sums themselves.
// The allocator keeps the memory freed, so that the runs time the sums and
// not the page faults of each run's fresh 8 MB vectors.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <vector>

#include "bench/builtin_run.h"
#include "library/functions/construction_functions.h"
#include "library/functions/crossing_functions.h"

namespace {

constexpr int kElements = 1000000;

// A slow level curve with two bursts and a little noise.
CNumMatrix Curve() {
  CNumMatrix m(kElements, 1);
  double* p = m.GetElementPtr(0, 0);
  unsigned state = 1;
  for (int k = 0; k < kElements; ++k) {
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / (1 << 24) - 0.5;
    const bool burst = (k / 100000) % 4 == 1;
    p[k] = (burst ? 2.0 : 0.1) + std::sin(k * 1e-3) * 0.05 + noise * 0.1;
  }
  return m;
}

// Arg: the half width.
void BM_Smooth(benchmark::State& state) {
  RunBuiltin(state, BuiltinSmooth,
             {Curve(), CNumMatrix(0.0), CNumMatrix(static_cast<double>(state.range(0))), CNumMatrix(1.0)}, kElements);
}
BENCHMARK(BM_Smooth)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

// Arg: the half width; threshold scan for runs above 1.
void BM_ASeg1(benchmark::State& state) {
  RunBuiltin(state, BuiltinASeg1,
             {Curve(), CNumMatrix(1.0), CNumMatrix(10.0), CNumMatrix(static_cast<double>(state.range(0))),
              CNumMatrix(1.0), CNumMatrix(0.5)}, kElements);
}
BENCHMARK(BM_ASeg1)->Arg(1)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_MMAP_THRESHOLD, 1 << 28);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
