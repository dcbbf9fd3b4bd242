// A spectral circuit over one hour of 16 kHz audio: CSIGIN (frames of 1024
// samples every 256) -> WINDOW (Hann, not scaled) -> SPECTRUM (amplitudes),
// beside two peers on the same file when they are installed: praat's To
// Spectrogram (64 ms Hann frames every 16 ms) and scipy.signal.stft with
// abs (1024-point Hann frames overlapping by 768, float64). Counters:
// seconds, each peer's seconds and our time over theirs (*_ratio).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atoms/elementary/elementary_atoms.h"
#include "atoms/spectral/spectral_atoms.h"
#include "bench/circuit_over_hour.h"
#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

namespace {

// scipy's seconds for stft and abs on the file, or 0.
double ScipySeconds(const std::filesystem::path& folder, const std::filesystem::path& wav) {
  const std::filesystem::path script = folder / "stft.py";
  std::ofstream(script) << "import sys, time\n"
                        << "import numpy as np\n"
                        << "from scipy.io import wavfile\n"
                        << "from scipy import signal\n"
                        << "rate, x = wavfile.read(sys.argv[1])\n"
                        << "x = x.astype(np.float64) / 32768.0\n"
                        << "start = time.perf_counter()\n"
                        << "f, t, z = signal.stft(x, fs=rate, window='hann', nperseg=1024, noverlap=768)\n"
                        << "a = np.abs(z)\n"
                        << "print('%.6f' % (time.perf_counter() - start))\n";
  return ReadPeerNumber("/usr/bin/python3 \"" + script.string() + "\" \"" + wav.string() + "\" 2>/dev/null")
      .value_or(0);
}

void BM_SpectraOfAnHour(benchmark::State& state) {
  RegisterElementaryAtoms();
  RegisterSpectralAtoms();
  const CHourOfAudio audio;
  const std::unique_ptr<CShellWave> wave = HourAsWave(audio);
  // One frame per hop, the first centred on sample 0, and the cycle that meets the end.
  const double best = BestCircuitRun(state,
                                     L"[SPU SPECTRA A]\nf=CSIGIN\nf SIG=w L=1024 S=256\nw=WINDOW\n"
                                     L"w X=f.X1 TYP=Hanning MODE=No\ns=SPECTRUM\ns X=w.Y TYP=LInear",
                                     L"SPECTRA", *wave, CHourOfAudio::kRate * CHourOfAudio::kSeconds / 256);
  state.counters["seconds"] = best;
  if (!audio.HasFile()) return;
  const double praat =
      audio.PraatSeconds("spectrogram = To Spectrogram: 0.064, 8000, 0.016, 15.625, \"Hanning (sine-squared)\"");
  if (praat > 0) {
    state.counters["praat_seconds"] = praat;
    state.counters["praat_ratio"] = best / praat;
  }
  if (const double scipy = ScipySeconds(audio.Folder(), audio.Wav()); scipy > 0) {
    state.counters["scipy_seconds"] = scipy;
    state.counters["scipy_ratio"] = best / scipy;
  }
}
BENCHMARK(BM_SpectraOfAnHour)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
