// The transforms of the numeric library against FFTW (plans made with
// FFTW_MEASURE) and numpy when they are installed; each benchmark prints the
// ratio of our time to the peer's as the counters fftw_ratio and numpy_ratio.
// FFTW is only a yardstick here: zeq itself never links it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "dsp/numeric/real_fft.h"
#include "dsp/vec/dct.h"
#include "dsp/vec/dft.h"
#include "dsp/vec/fft.h"

#ifdef ZEQ_BENCH_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

std::vector<double> Signal(size_t n) {
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = std::sin(0.001 * i * i) + 0.5 * std::cos(0.37 * i);
  return x;
}

// The best time per call over several short rounds: on a shared machine the
// minimum is the figure least disturbed by other work.
template <typename F>
double SecondsPerCall(F call) {
  double best = 1e30;
  for (int round = 0; round < 7; ++round) {
    int calls = 0;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    do {
      call();
      ++calls;
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    } while (seconds < 0.04);
    best = std::min(best, seconds / calls);
  }
  return best;
}

// numpy's time per call of the given expression on x (n random values), or 0.
double NumpySeconds(const std::string& setup, const std::string& expression) {
  // Debian's numpy belongs to the system interpreter, which a user's PATH may hide.
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  const std::string command =
      python + " -c \"import numpy as np, timeit; " + setup +
      "; t = min(timeit.repeat(lambda: " + expression + ", number=20, repeat=7)) / 20; print(t)\" 2>/dev/null";
  return ReadPeerNumber(command).value_or(0);
}

// Runs the benchmark loop, then returns our best time per call for the ratios.
template <typename F>
double TimedLoop(benchmark::State& state, F call) {
  for (auto _ : state) {
    call();
    benchmark::ClobberMemory();
  }
  return SecondsPerCall(call);
}

void BM_RealFftPowerOfTwo(benchmark::State& state) {
  const int order = static_cast<int>(state.range(0));
  const size_t n = size_t{1} << order;
  const std::vector<double> x = Signal(n);
  std::vector<double> ccs(n + 2);
  vec::RealFft fft;
  fft.Init(order);
  const double ours = TimedLoop(state, [&] { fft.Forward(x, ccs); });
#ifdef ZEQ_BENCH_HAVE_FFTW
  std::vector<double> in = x;
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in.data(), out, FFTW_MEASURE);
  std::copy(x.begin(), x.end(), in.begin());
  state.counters["fftw_ratio"] = ours / SecondsPerCall([&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(out);
#endif
  if (const double numpy = NumpySeconds("x = np.random.rand(" + std::to_string(n) + ")", "np.fft.rfft(x)"); numpy > 0) {
    state.counters["numpy_ratio"] = ours / numpy;
  }
}
BENCHMARK(BM_RealFftPowerOfTwo)->Arg(10)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_DftAnyLength(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> re = Signal(n);
  std::vector<vec::Complex> x(n), y(n);
  for (size_t i = 0; i < n; ++i) x[i] = {re[i], re[n - 1 - i]};
  vec::Dft dft;
  dft.Init(n);
  const double ours = TimedLoop(state, [&] { dft.Forward(x, y); });
#ifdef ZEQ_BENCH_HAVE_FFTW
  fftw_complex* in = fftw_alloc_complex(n);
  fftw_complex* out = fftw_alloc_complex(n);
  fftw_plan plan = fftw_plan_dft_1d(static_cast<int>(n), in, out, FFTW_FORWARD, FFTW_MEASURE);
  for (size_t i = 0; i < n; ++i) in[i][0] = x[i].real(), in[i][1] = x[i].imag();
  state.counters["fftw_ratio"] = ours / SecondsPerCall([&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
  fftw_free(in);
  fftw_free(out);
#endif
  if (const double numpy = NumpySeconds("x = np.random.rand(" + std::to_string(n) + ") + 1j", "np.fft.fft(x)"); numpy > 0) {
    state.counters["numpy_ratio"] = ours / numpy;
  }
}
BENCHMARK(BM_DftAnyLength)->Arg(1000)->Arg(1009)->Arg(1 << 16)->Unit(benchmark::kMicrosecond);

// The mixed-radix real FFT of the numeric library (any length, half-complex layout).
void BM_RealFftAnyLength(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> x = Signal(n);
  std::vector<double> data(n), work(RealFftWorkSize(n));
  RealFftInit(n, work.data());
  [[maybe_unused]] const double ours = TimedLoop(state, [&] {
    std::copy(x.begin(), x.end(), data.begin());
    RealFftForward(n, data.data(), work.data());
  });
#ifdef ZEQ_BENCH_HAVE_FFTW
  std::vector<double> in = x, out(n);
  fftw_plan plan = fftw_plan_r2r_1d(n, in.data(), out.data(), FFTW_R2HC, FFTW_MEASURE);
  state.counters["fftw_ratio"] = ours / SecondsPerCall([&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
#endif
}
BENCHMARK(BM_RealFftAnyLength)
    ->Arg(1000)
    ->Arg(1009)
    ->Arg(4096)
    ->Arg(2 * 1009)
    ->Arg(3 * 5 * 7 * 11)
    ->Arg(65536)
    ->Arg(99991)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_Dct(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> x = Signal(n);
  std::vector<double> y(n);
  vec::Dct dct;
  dct.Init(n);
  [[maybe_unused]] const double ours = TimedLoop(state, [&] { dct.Forward(x, y); });
#ifdef ZEQ_BENCH_HAVE_FFTW
  std::vector<double> in = x, out(n);
  fftw_plan plan = fftw_plan_r2r_1d(static_cast<int>(n), in.data(), out.data(), FFTW_REDFT10, FFTW_MEASURE);
  state.counters["fftw_ratio"] = ours / SecondsPerCall([&] { fftw_execute(plan); });
  fftw_destroy_plan(plan);
#endif
}
BENCHMARK(BM_Dct)->Arg(512)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
