// The analyser atoms over an hour of 16 kHz sound (speed as a multiple of
// real time): CCANA's smoothed pseudo Wigner-Ville distribution and WLANA's
// 48-bin Morlet analysis with octave downsampling, one frame per cycle as a
// circuit runs them; and the frame queue's analytic-signal filter alone
// (input samples per second).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "bench/hour_of_audio.h"
#include "dsp/kit/frame_queue.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

const std::vector<float>& HourOfSamples() {
  static const std::vector<float> samples = [] {
    const std::vector<double> x = CHourOfAudio().Samples();
    return std::vector<float>(x.begin(), x.end());
  }();
  return samples;
}

// Runs the atom prepared by `configure` over the whole hour, every frame.
void RunHour(benchmark::State& state, const wchar_t* pszKeyword,
             void (*configure)(CAtomHarness&)) {
  RegisterSpectralAtoms();
  auto wave = MakeWave(1, CHourOfAudio::kRate, HourOfSamples());
  for (auto _ : state) {
    state.PauseTiming();
    CAtomHarness h(pszKeyword);
    h.AddItem(L"w", CShellWave::kTypeCode, wave.get());
    h.SetConstant(L"WAVE", std::wstring(L"w"));
    h.SetConstant(L"MAXSIZE", 65536.0);
    h.SetConstant(L"HOPSIZE", 160.0);
    configure(h);
    if (!h.Prepare()) state.SkipWithError("the atom refused its inputs");
    const int frames = static_cast<int>(h.Output(L"N").GetScalar());
    state.ResumeTiming();
    if (h.Run(frames) != frames) state.SkipWithError("not every frame was analysed");
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(CHourOfAudio::kSeconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CcanaWignerVilleHour(benchmark::State& state) {
  RunHour(state, L"CCANA", [](CAtomHarness& h) {
    h.SetConstant(L"DTYP", std::wstring(L"wignerville"));
    h.SetConstant(L"LSIG", 1024.0);
    h.SetConstant(L"LSMO", 51.0);
  });
}
BENCHMARK(BM_CcanaWignerVilleHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_WlanaMorletHour(benchmark::State& state) {
  RunHour(state, L"WLANA", [](CAtomHarness& h) {
    h.SetConstant(L"FTYP", std::wstring(L"rangeQuotient"));
    h.SetConstant(L"FCNT", 48.0);
    h.SetConstant(L"FPAR1", 50.0);
    h.SetConstant(L"FPAR2", 7000.0);
    h.SetConstant(L"WTYP", std::wstring(L"morlet"));
    h.SetConstant(L"USEDS", 1.0);
  });
}
BENCHMARK(BM_WlanaMorletHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_QueueAnalyticSignal(benchmark::State& state) {
  const std::vector<float>& x = HourOfSamples();
  const int64_t block = 65536;
  const int64_t count = 60 * CHourOfAudio::kRate;  // one minute per pass
  for (auto _ : state) {
    CFrameQueue q;
    q.Init(CFrameQueue::kAnalytic | CFrameQueue::kCentred, 1024, 160, block, 0, 0.45, 0.4);
    for (int64_t at = 0; at + block <= count; at += block) {
      q.AddBuffer(x.data() + at, block);
      while (q.GetFrameCount() > 0) q.AdvanceFrame();
    }
    benchmark::DoNotOptimize(q.Frame(0).data());
  }
  state.counters["samples_per_second"] = benchmark::Counter(
      static_cast<double>(count / block * block) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_QueueAnalyticSignal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
