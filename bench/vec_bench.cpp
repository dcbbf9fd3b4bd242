/*
 * Times the vector kernels on sine data of 1024 and 65536 elements. Dot, Sum and Mul each have a
 * Reference twin that runs a plain loop over identical inputs, so the two times compare directly;
 * Convert and MaxIndex are timed alone. Inputs and output buffers are made before the timed loop,
 * which leaves only the arithmetic in the measurement.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/vec/arithmetic.h"
#include "dsp/vec/conversion.h"
#include "dsp/vec/statistics.h"

// Each kernel of the vector layer beside the plain loop it replaces.
namespace {

// One sine period spans about 628 samples (2 pi / 0.01), and the phase makes two inputs of the
// same length differ.
std::vector<double> Signal(size_t n, double phase) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.01 * i + phase);
  return x;
}

void BM_Dot(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0), b = Signal(state.range(0), 1);
  double dot;
  for (auto _ : state) {
    vec::Dot<double>(a, b, dot);
    benchmark::DoNotOptimize(dot);
  }
}
// Two inputs of doubles take 16 KiB at 1024 elements and 1 MiB at 65536.
BENCHMARK(BM_Dot)->Arg(1024)->Arg(1 << 16);

void BM_DotReference(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0), b = Signal(state.range(0), 1);
  for (auto _ : state) {
    double dot = 0;  // the plain loop: one dependent chain of additions
    for (size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i];
    benchmark::DoNotOptimize(dot);
  }
}
BENCHMARK(BM_DotReference)->Arg(1024)->Arg(1 << 16);

void BM_Sum(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0);
  double sum;
  for (auto _ : state) {
    vec::Sum<double>(a, sum);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_Sum)->Arg(1024)->Arg(1 << 16);

void BM_SumReference(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0);
  for (auto _ : state) {
    double sum = 0;
    for (double x : a) sum += x;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SumReference)->Arg(1024)->Arg(1 << 16);

void BM_Mul(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0), b = Signal(state.range(0), 1);
  // The output needs the inputs' length, since one product is written per element.
  std::vector<double> out(a.size());
  for (auto _ : state) {
    vec::Mul<double>(a, b, out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mul)->Arg(1024)->Arg(1 << 16);

void BM_MulReference(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0), b = Signal(state.range(0), 1);
  std::vector<double> out(a.size());
  for (auto _ : state) {
    for (size_t i = 0; i < a.size(); ++i) out[i] = a[i] * b[i];
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MulReference)->Arg(1024)->Arg(1 << 16);

void BM_ConvertToFloat(benchmark::State& state) {
  const auto a = Signal(state.range(0), 0);
  std::vector<float> out(a.size());
  for (auto _ : state) {
    vec::Convert(a, out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvertToFloat)->Arg(1024)->Arg(1 << 16);

void BM_MaxIndex(benchmark::State& state) {
  // With phase 0 and 1024 samples the largest value is at index 157, the sample nearest to pi / 2.
  const auto a = Signal(state.range(0), 0);
  double value;
  int index;
  for (auto _ : state) {
    vec::MaxIndex<double>(a, value, index);
    benchmark::DoNotOptimize(index);
  }
}
BENCHMARK(BM_MaxIndex)->Arg(1024)->Arg(1 << 16);

}  // namespace

BENCHMARK_MAIN();
