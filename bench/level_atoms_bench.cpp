// Sample-by-sample level atoms at work, as multiples of real time: PPM (RMS
// in dB) and LIMITER (Atan, LIM 0.3 under a tone of 0.5, so that about
// half the samples are limited) over an hour of 16 kHz sound fed in blocks
// of 1024 samples.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_test_harness.h"

namespace {

constexpr int kRate = 16000;
constexpr int kBlock = 1024;
constexpr int kHourBlocks = 3600 * kRate / kBlock;

// One second of a 440 Hz tone of amplitude 0.5, and a block over it.
const std::vector<double>& Second() {
  static const std::vector<double> second = [] {
    std::vector<double> x(kRate + kBlock);
    for (size_t i = 0; i < x.size(); ++i) x[i] = 0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate);
    return x;
  }();
  return second;
}

void RunHour(benchmark::State& state, const wchar_t* pszKeyword, const std::function<void(CAtomHarness&)>& setUp,
             const wchar_t* pszOutput) {
  RegisterSpectralAtoms();
  const std::vector<double>& second = Second();
  for (auto _ : state) {
    CAtomHarness h(pszKeyword);
    h.Feed(L"X").SetVectorFrom(kBlock, second.data());
    setUp(h);
    if (!h.Prepare()) state.SkipWithError("refused");
    const int nRun = h.Run(kHourBlocks, [&](int n) {
      h.Feed(L"X").SetVectorFrom(kBlock, second.data() + static_cast<size_t>(n) * kBlock % kRate);
    });
    if (nRun != kHourBlocks) state.SkipWithError("not every block was taken");
    benchmark::DoNotOptimize(h.Output(pszOutput).GetScalar());
  }
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PpmRmsOfAnHour(benchmark::State& state) {
  auto setUp = [](CAtomHarness& h) {
    h.SetConstant(L"TYP", std::wstring(L"RMS"));
    h.SetConstant(L"UNIT", std::wstring(L"DB"));
  };
  RunHour(state, L"PPM", setUp, L"Y");
}
BENCHMARK(BM_PpmRmsOfAnHour)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LimiterAtanOfAnHour(benchmark::State& state) {
  auto setUp = [](CAtomHarness& h) {
    h.SetConstant(L"TYP", std::wstring(L"Atan"));
    h.SetConstant(L"LIM", 0.3);
  };
  RunHour(state, L"LIMITER", setUp, L"Q");
}
BENCHMARK(BM_LimiterAtanOfAnHour)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
