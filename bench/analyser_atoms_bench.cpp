// The analyser atoms over an hour of 16 kHz sound (speed as a multiple of
// real time): CCANA's smoothed pseudo Wigner-Ville distribution and WLANA's
// 48-bin Morlet analysis with octave downsampling, one frame per cycle as a
// circuit runs them; and the frame queue's analytic-signal filter alone
// (input samples per second) beside SciPy's lfilter running the same two
// 255-tap filters over the same minute of the file (counter scipy_ratio, our
// rate over SciPy's), when sox and SciPy are there.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "dsp/kit/frame_queue.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

constexpr int64_t kMinute = 60 * CHourOfAudio::kRate;

// The file stays for the peer until the program ends.
const CHourOfAudio& Hour() {
  static const CHourOfAudio hour;
  return hour;
}

const std::vector<float>& HourOfSamples() {
  static const std::vector<float> samples = [] {
    const std::vector<double> x = Hour().Samples();
    return std::vector<float>(x.begin(), x.end());
  }();
  return samples;
}

// SciPy's samples per second for the low-pass and Hilbert FIRs of the
// analytic-signal filter over the file's first minute, or 0.
double SciPySamplesPerSecond() {
  if (!Hour().HasFile()) return 0;
  const std::filesystem::path script = Hour().Folder() / "analytic.py";
  std::ofstream(script)
      << "import sys, time\n"
      << "import numpy as np\n"
      << "from scipy.io import wavfile\n"
      << "from scipy.signal import lfilter\n"
      << "rate, x = wavfile.read(sys.argv[1])\n"
      << "x = x[:" << kMinute << "].astype(np.float64) / 32768\n"
      << "h = 127\n"
      << "k = np.arange(1, h + 1)\n"
      << "t = np.pi * k\n"
      << "side = (0.92 * np.cos(t / h) + 0.08) * np.sin(0.45 * t) / t\n"
      << "low = np.concatenate([side[::-1], [0.45], side])\n"
      << "hilbert = np.zeros(2 * h + 1)\n"
      << "odd = k[k % 2 == 1]\n"
      << "hilbert[h - odd] = 2 / (np.pi * odd)\n"
      << "hilbert[h + odd] = -2 / (np.pi * odd)\n"
      << "start = time.perf_counter()\n"
      << "y = lfilter(low, 1.0, x)\n"
      << "imaginary = lfilter(hilbert, 1.0, y)\n"
      << "print(len(x) / (time.perf_counter() - start))\n";
  return ReadPeerNumber("/usr/bin/python3 \"" + script.string() + "\" \"" + Hour().Wav().string() + "\" 2>/dev/null")
      .value_or(0);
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
  const int64_t count = kMinute / block * block;  // a minute per pass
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
      static_cast<double>(count) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  if (const double peer = SciPySamplesPerSecond(); peer > 0) {
    state.counters["scipy_samples_per_second"] = peer;
    // Ours over SciPy's, from the mean time per pass.
    state.counters["scipy_ratio"] = benchmark::Counter(
        static_cast<double>(count) * static_cast<double>(state.iterations()) / peer, benchmark::Counter::kIsRate);
  }
}
BENCHMARK(BM_QueueAnalyticSignal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
