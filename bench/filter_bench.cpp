// Filters over long signals: an 8th-order IIR over 10^7 samples, by the
// filter object and by the function IIR2 (state in and out of a matrix),
// beside scipy's lfilter on the same coefficients when scipy is installed
// (counter scipy_ratio, our time over scipy's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "dsp/filters/fir_filter.h"
#include "dsp/filters/iir_design.h"
#include "dsp/filters/iir_filter.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/filter_functions.h"

namespace {

// Fills a vector with repeatable noise: state starts at 1 and wraps modulo 2^32, so equal n gives
// equal samples. Dividing by 2^32 and subtracting 0.5 keeps each value in [-0.5, 0.5); the first
// is 1015568748 / 4294967296 - 0.5, about -0.2635.
std::vector<double> Noise(size_t n) {
  std::vector<double> x(n);
  uint32_t state = 1;
  for (double& v : x) {
    state = state * 1664525u + 1013904223u;
    v = state / 4294967296.0 - 0.5;
  }
  return x;
}

// scipy.signal.lfilter's best time on n samples with these coefficients, or 0.
double ScipySeconds(std::span<const double> b, std::span<const double> a, size_t n) {
  // Writes the values as a Python list literal. Each value is followed by a comma, the last one
  // too, which Python accepts: 1 and 0.5 give [1.000000,0.500000,].
  auto list = [](std::span<const double> values) {
    std::string text = "[";
    for (double v : values) text += std::to_string(v) + ",";
    return text + "]";
  };
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command = python + " -c \"import numpy as np, timeit; from scipy.signal import lfilter; x = np.random.rand(" +
                              std::to_string(n) + "); b = " + list(b) + "; a = " + list(a) +
                              "; print(min(timeit.repeat(lambda: lfilter(b, a, x), number=1, repeat=3)))\" 2>/dev/null";
  // Without a number to read the result is 0, so callers must test for a positive time before they
  // divide by it.
  return ReadPeerNumber(command).value_or(0);
}

void BM_IirOrder8(benchmark::State& state) {
  const size_t n = 10'000'000;
  const std::vector<double> x = Noise(n);
  std::vector<double> y(n);
  CIirFilter filter;
  filter.Design(0, 0.1, 8, 0.5, 60, false, kIirElliptic);
  // Larger than a real pass takes, so the first pass replaces it. The fastest of three passes is
  // kept, as the scipy command keeps the minimum of three repeats.
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    filter.Process(x.data(), y.data(), static_cast<int>(n), true);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::ClobberMemory();
  }
  // Samples over seconds, scaled to millions: 10^7 samples in 0.05 s give 200.
  state.counters["Msamples_per_s"] = n / best / 1e6;
  if (const double scipy = ScipySeconds(filter.Numerator(), filter.Denominator(), n); scipy > 0) {
    state.counters["scipy_ratio"] = best / scipy;
  }
}
BENCHMARK(BM_IirOrder8)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Iir2Order8(benchmark::State& state) {
  const size_t n = 10'000'000;
  CIirFilter filter;
  filter.Design(0, 0.1, 8, 0.5, 60, false, kIirElliptic);
  // Spans own nothing: filter has to stay alive, and must not be designed again, until
  // ScipySeconds has read b and a below.
  const std::span<const double> b = filter.Numerator(), a = filter.Denominator();
  const int m = static_cast<int>(a.size());
  CNumMatrix coefficients(m, 2), x(static_cast<int>(n), 1);
  // Both coefficient columns have m rows, the length of a, so b must not be longer than a.
  std::copy(b.begin(), b.end(), coefficients.GetColumnPtr(0));
  std::copy(a.begin(), a.end(), coefficients.GetColumnPtr(1));
  const std::vector<double> noise = Noise(n);
  std::copy(noise.begin(), noise.end(), x.GetElementPtr(0, 0));
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  CNumMatrix args[4];
  double best = 1e30;
  for (auto _ : state) {
    args[0] = coefficients;
    // A new state matrix for each pass, so that the state one pass leaves does not enter the next.
    args[1] = CNumMatrix(m, 2);
    args[2] = x;
    CNumMatrix result;
    // The clock starts after the arguments are set, so best and the ratio leave out that copying,
    // while the time the benchmark itself reports includes it.
    const auto start = std::chrono::steady_clock::now();
    BuiltinIIR2(eval, 3, args, result);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    benchmark::DoNotOptimize(result);
  }
  state.counters["Msamples_per_s"] = n / best / 1e6;
  if (const double scipy = ScipySeconds(b, a, n); scipy > 0) state.counters["scipy_ratio"] = best / scipy;
}
BENCHMARK(BM_Iir2Order8)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Fir101(benchmark::State& state) {
  const std::vector<double> x = Noise(1 << 20);
  std::vector<double> y(x.size());
  CFirFilter filter;
  filter.Design(0.1, 0.2, 101);
  for (auto _ : state) {
    filter.Process(x.data(), y.data(), static_cast<int>(x.size()));
    // Nothing reads y afterwards; this makes the compiler treat memory as observed, so the writes
    // to it are kept.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Fir101)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
