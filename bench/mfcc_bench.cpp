// MFCC over one hour of 16 kHz audio (a sweep from 200 to 3000 Hz plus a
// 440 Hz tone, made by sox when it is installed), frames of 400 samples
// every 160 as CSIGIN hands them on, 24 filters, 13 coefficients; speed as
// a multiple of real time. Beside it, when /usr/bin/python3 has NumPy and
// SciPy, the same frames through rfft, a mel matrix, log and scipy's
// orthonormal DCT in blocks of 10,000 frames (counter numpy_ratio, our time
// over NumPy's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"

namespace {

constexpr int kFrame = 400;
constexpr int kHop = 160;

// NumPy's seconds for the hour's frames, or 0 when it cannot run.
double NumpySeconds(const CHourOfAudio& audio) {
  const std::string script = R"(import time, numpy as np, scipy.fft, scipy.io.wavfile
rate, x = scipy.io.wavfile.read(")" + audio.Wav().string() +
                             R"(")
x = x.astype(np.float64) / 32768.0
N, H, L, K, C = 400, 160, 512, 24, 13
mel = lambda f: 1127.0 * np.log(1.0 + f / 700.0)
edges = mel(100.0) + np.arange(K + 2) * (mel(8000.0) - mel(100.0)) / (K + 1)
bins = (L / rate * 700.0 * (np.exp(edges / 1127.0) - 1.0)).astype(int)
binmel = mel(np.arange(L // 2 + 1) * rate / L)
bank = np.zeros((L // 2 + 1, K))
for k in range(1, K + 1):
    j = np.arange(bins[k - 1] + 1, bins[k] + 1)
    bank[j, k - 1] = (binmel[j] - edges[k - 1]) / (edges[k] - edges[k - 1])
    j = np.arange(bins[k] + 1, bins[k + 1] + 1)
    bank[j, k - 1] = (edges[k + 1] - binmel[j]) / (edges[k + 1] - edges[k])
window = np.hamming(N)
frames = (len(x) - N) // H + 1
start = time.perf_counter()
for first in range(0, frames, 10000):
    count = min(10000, frames - first)
    idx = (first + np.arange(count))[:, None] * H + np.arange(N)[None, :]
    f = x[idx]
    f[:, 1:] -= 0.97 * f[:, :-1].copy()
    e = np.abs(np.fft.rfft(f * window, L, axis=1)) @ bank
    c = scipy.fft.dct(np.log(np.maximum(e, 1.17549435e-38)), type=2, norm='ortho', axis=1)[:, :C]
print(time.perf_counter() - start)
)";
  if (!audio.HasFile()) return 0;
  return ReadPeerNumber("/usr/bin/python3 - 2>/dev/null <<'ZEQ_MFCC'\n" + script + "ZEQ_MFCC\n").value_or(0);
}

void BM_MfccOneHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  const CHourOfAudio audio;
  const std::vector<double> samples = audio.Samples();
  const int nFrames = (static_cast<int>(samples.size()) - kFrame) / kHop + 1;
  double best = 0;
  for (auto _ : state) {
    CAtomHarness h(L"MFCC");
    h.Feed(L"X").SetVectorFrom(kFrame, samples.data());
    h.SetConstant(L"SR", CHourOfAudio::kRate);
    h.SetConstant(L"Preemphasis", 0.97);
    h.SetConstant(L"FMin", 100.0);
    h.SetConstant(L"FMax", 8000.0);
    h.SetConstant(L"NMelFilters", 24);
    h.SetConstant(L"NMFCC", 13);
    if (!h.Prepare()) state.SkipWithError("MFCC did not prepare");
    const auto start = std::chrono::steady_clock::now();
    const int nDone =
        h.Run(nFrames, [&](int n) { h.Feed(L"X").SetVectorFrom(kFrame, samples.data() + static_cast<size_t>(n) * kHop); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (nDone != nFrames) state.SkipWithError("not every frame was computed");
    best = best == 0 ? seconds : std::min(best, seconds);
  }
  DeleteAtomPrototypes();
  state.counters["seconds"] = best;
  state.counters["x_real_time"] = CHourOfAudio::kSeconds / best;
  if (const double numpy = NumpySeconds(audio); numpy > 0) {
    state.counters["numpy_seconds"] = numpy;
    state.counters["numpy_ratio"] = best / numpy;
  }
}
BENCHMARK(BM_MfccOneHour)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
