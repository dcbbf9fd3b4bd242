// A one-hour 16 kHz sequence of 1,000 single-partial tone segments with
// envelopes, rendered and written into a 16-bit WAV file: how many times
// faster than real time (the counter times_real_time).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "audio/files/sound_file.h"
#include "audio/formats/sample_format.h"
#include "audio/signals/signal_kinds.h"
#include "audio/signals/wave_sequence.h"

namespace {

constexpr double kRate = 16000;
constexpr int kSeconds = 3600;
constexpr int kSegments = 1000;

void SequenceToWav(benchmark::State& state) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "zeq_sequence_bench.wav";
  // 16,000 × 3,600 gives 57,600,000 frames, which fits an int; 1,000 segments of 57,600 frames
  // (3.6 s) divide it without remainder, so they fill the hour exactly.
  const int frames = static_cast<int>(kRate) * kSeconds;
  const int length = frames / kSegments;
  for (auto _ : state) {
    CWaveSequence sequence(1, kRate);
    for (int k = 0; k < kSegments; ++k) {
      // The third word runs from 200 to 999 for the first 800 segments, then starts again at 200.
      const std::vector<std::wstring> words = {std::to_wstring(length), L"0.5", std::to_wstring(200 + k % 800)};
      auto segment = MakeSignalSegment(kTone, sequence, words, 0, {});
      segment->ParseEnvelope(sequence, {L"0", L"0", L"10%", L"1", L"-10%", L"1", L"-1", L"0"}, 0);
      // Segments lie end to end: segment 2 starts at frame 115,200. Placing comes before the move
      // below, which gives the segment away.
      segment->Place(k * length, 0);
      sequence.AddSegment(std::move(segment));
    }
    sequence.Prepare();
    // Each iteration creates its file anew instead of writing over the previous one.
    std::filesystem::remove(path);
    CSoundFile file;
    if (file.Create(path.wstring(), kPcm16 | CSoundFile::kRiffWave, 1, kRate, nullptr) != 0) {
      state.SkipWithError("cannot create the WAV file");
      return;
    }
    constexpr int kBlock = 65536;
    std::vector<int16_t> block(kBlock);
    for (int at = 0; at < frames; at += kBlock) {
      // 878 full blocks cover 57,540,608 frames, so the last one is cut to 59,392.
      const int n = std::min(kBlock, frames - at);
      sequence.Transfer(CWaveStream::kRead | kPcm16, at, n, block.data());
      file.WriteFrames(at, n, block.data());
    }
    // Closing inside the loop counts towards the measured time.
    file.Close();
  }
  std::filesystem::remove(path);
  // The rate divides the seconds of sound by the elapsed time: two iterations make 7,200 s, so 4 s
  // of work would give 1,800.
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(kSeconds) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}
BENCHMARK(SequenceToWav)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
