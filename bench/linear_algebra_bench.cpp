/*
 * Times the inversion of square matrices of 64 and 256 rows and a Levinson-Durbin recursion of
 * order 20 over 512 samples. The inputs are computed from sines and cosines, so every run works on
 * the same data, and the return values go to the benchmark library so that the compiler can't drop
 * the calls.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/numeric/linear_algebra.h"
#include "dsp/numeric/levinson_durbin.h"

namespace {

// A diagonally dominant matrix, so that every inversion succeeds.
std::vector<double> TestMatrix(int n) {
  std::vector<double> values(static_cast<size_t>(n) * n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) values[i * n + j] = std::sin(0.7 * i + 1.3 * j) + (i == j ? n : 0.0);
  }
  return values;
}

void BM_MatrixInverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> original = TestMatrix(n);
  std::vector<double> work(original.size()), result(original.size());
  std::vector<double*> lines(n), resultLines(n);
  for (int i = 0; i < n; ++i) {
    lines[i] = &work[static_cast<size_t>(i) * n];
    resultLines[i] = &result[static_cast<size_t>(i) * n];
  }
  for (auto _ : state) {
    // Gives every pass the same input, at the cost of a copy inside the timed loop. The sizes
    // match, so the assignment reuses work's storage and the row pointers in lines stay valid.
    work = original;
    benchmark::DoNotOptimize(MatrixInverse(lines.data(), n, resultLines.data()));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatrixInverse)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_LevinsonDurbin(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  std::vector<double> x(512);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.05 * i) + 0.3 * std::sin(0.61 * i) + 0.01 * std::cos(2.3 * i);
  std::vector<double> a(order + 1), k(order);
  for (auto _ : state) {
    benchmark::DoNotOptimize(LevinsonDurbin(x.data(), a.data(), k.data(), static_cast<int>(x.size()), order));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_LevinsonDurbin)->Arg(20);

}  // namespace

BENCHMARK_MAIN();
