// WAVEIN recording into a stereo PCM16 file item at 48 kHz, L = 4800, on the
// virtual loop-back device, for an item of 3 minutes and one of an hour (the
// argument, in minutes): the time from the start of the run to its first
// cycle, which a buffer's time (0.1 s) bounds whatever the item's length,
// and the cycles run in the first two seconds.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "atoms/elementary/device_atoms_test_support.h"
#include "atoms/elementary/elementary_atoms.h"
#include "audio/files/sound_file.h"
#include "audio/files/sound_file_test_support.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/wave/shell_wave.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 48000;

void BM_WaveInFirstCycles(benchmark::State& state) {
  RegisterDeviceAtoms();
  LoopbackEnvironment loopback;
  const int frames = static_cast<int>(state.range(0)) * 60 * kRate;
  double firstCycle = 0, cycles = 0;
  for (auto _ : state) {
    CTempFolder folder;
    CSoundFile file;
    if (file.Create(folder.WidePath("rec.wav"), kPcm16 | CSoundFile::kRiffWave, 2, kRate, nullptr) != 0) {
      state.SkipWithError("no sound file");
      break;
    }
    CChannelSet all;
    all.SelectAll();
    CShellWave wave(nullptr, std::make_unique<CWaveSourceStream>(&file, 0, frames, all));
    DeviceHarness in(L"WAVEIN", loopback.env);
    in.AddItem(L"rec", CShellWave::kTypeCode, &wave);
    in.SetConstant(L"SR", kRate);
    in.SetConstant(L"L", 4800);
    in.SetConstant(L"WI", std::wstring(L"rec"));
    if (!in.Prepare()) {
      state.SkipWithError("WAVEIN did not prepare");
      break;
    }
    const Clock::time_point start = Clock::now();
    if (!in.Atom().Start() || in.Run(1) != 1) {
      state.SkipWithError("WAVEIN did not run");
      break;
    }
    const double first = std::chrono::duration<double>(Clock::now() - start).count();
    int run = 1;
    while (Clock::now() - start < std::chrono::seconds(2) && in.Run(1) == 1) ++run;
    in.Stop();
    state.SetIterationTime(first);
    firstCycle += first;
    cycles += run;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["first_cycle_s"] = firstCycle / n;
  state.counters["cycles_in_2s"] = cycles / n;
}
BENCHMARK(BM_WaveInFirstCycles)->Arg(3)->Arg(60)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
