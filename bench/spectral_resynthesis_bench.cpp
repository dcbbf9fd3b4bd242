// Analysis and resynthesis circuits over one hour of 16 kHz audio (the sox
// file of the peer races), run as an SPU runs them:
// - FFANA -> FFSYN, frames of 1024 with half overlap, beside SciPy's
//   stft + istft (nperseg 1024, noverlap 512, Hann) on the same file when
//   /usr/bin/python3 has SciPy (counter scipy_ratio, our time over SciPy's);
// - PVANA -> PVSYN, L 1024, D = I = 256, "Amplitude" with "frequencies"
//   (counter x_real_time, seconds of sound per second of work).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

namespace {

// SciPy's seconds for stft + istft of the file, or 0.
double ScipySeconds(const std::filesystem::path& folder, const std::filesystem::path& wav) {
  const std::filesystem::path script = folder / "stft.py";
  std::ofstream(script) << "import time, numpy as np, scipy.io.wavfile as wavfile, scipy.signal as signal\n"
                        << "rate, x = wavfile.read('" << wav.string() << "')\n"
                        << "x = x.astype(np.float64) / 32768\n"
                        << "start = time.perf_counter()\n"
                        << "f, t, z = signal.stft(x, fs=rate, window='hann', nperseg=1024, noverlap=512)\n"
                        << "t, y = signal.istft(z, fs=rate, window='hann', nperseg=1024, noverlap=512)\n"
                        << "print(time.perf_counter() - start)\n";
  return ReadPeerNumber("/usr/bin/python3 \"" + script.string() + "\" 2>/dev/null").value_or(0);
}

// The hour as a mono float item to read and an item of as many zeros to write.
struct SHourItems {
  explicit SHourItems(const CHourOfAudio& audio) {
    const std::vector<double> samples = audio.Samples();
    const std::vector<float> floats(samples.begin(), samples.end());
    in = MakeWave(1, CHourOfAudio::kRate, floats);
    out = MakeWave(1, CHourOfAudio::kRate, std::vector<float>(floats.size(), 0.0f));
  }
  std::unique_ptr<CShellWave> in, out;
};

// Seconds for one run of the circuit from "in" to "out", until the writer
// has filled "out"; negative when it failed.
double RunCircuit(const std::wstring& source, SHourItems& items) {
  CFakeSpuHost::SWorld world;
  world.Add(source);
  world.items[L"in"] = {CShellWave::kTypeCode, items.in.get()};
  world.items[L"out"] = {CShellWave::kTypeCode, items.out.get()};
  int32_t nCode = 0;
  const std::wstring words[] = {L"PAIR", L"s", L"0"};
  auto pSpu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), true, &nCode);
  if (!pSpu) return -1.0;
  const auto start = std::chrono::steady_clock::now();
  pSpu->PostCommand(&world, CShellSPU::kMsgRun, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return pSpu->HasFailed() ? -1.0 : seconds;
}

// Runs the circuit once per iteration and reports the best time, also as a
// multiple of real time; returns it.
double BestOfRuns(benchmark::State& state, const std::wstring& source, SHourItems& items) {
  double best = 1e30;
  for (auto _ : state) {
    const double seconds = RunCircuit(source, items);
    if (seconds < 0) state.SkipWithError("the circuit failed");
    best = std::min(best, seconds);
  }
  state.counters["seconds"] = best;
  state.counters["x_real_time"] = CHourOfAudio::kSeconds / best;
  return best;
}

void BM_FrameFftPairOneHour(benchmark::State& state) {
  RegisterSpectralAtoms();
  const CHourOfAudio audio;
  SHourItems items(audio);
  const std::wstring source =
      L"[SPU PAIR]\na=FFANA\na WIN=in L=1024 TYP=HalfOverlap\ns=FFSYN\ns WOUT=out L=1024 TYP=HalfOverlap A=a.A B=a.B";
  const double best = BestOfRuns(state, source, items);
  if (audio.HasFile() && std::filesystem::exists("/usr/bin/python3")) {
    if (const double scipy = ScipySeconds(audio.Folder(), audio.Wav()); scipy > 0) {
      state.counters["scipy_seconds"] = scipy;
      state.counters["scipy_ratio"] = best / scipy;
    }
  }
}
BENCHMARK(BM_FrameFftPairOneHour)->Iterations(2)->Unit(benchmark::kSecond);

void BM_PhaseVocoderPairOneHour(benchmark::State& state) {
  RegisterSpectralAtoms();
  const CHourOfAudio audio;
  SHourItems items(audio);
  const std::wstring source =
      L"[SPU PAIR]\na=PVANA\na SIG=in L=1024 D=256 I=256 FMT=Amplitude PTYPE=frequencies\n"
      L"s=PVSYN\ns SIGOUT=out L=1024 D=256 I=256 FMT=Amplitude PTYPE=frequencies A=a.A B=a.B";
  BestOfRuns(state, source, items);
}
BENCHMARK(BM_PhaseVocoderPairOneHour)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
