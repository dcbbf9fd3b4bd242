// Reading sound: a one-hour 16 kHz mono 16-bit WAV file through a wave
// stream cursor into doubles (bytes of the file per second, the file in the
// page cache), beside `sox f.wav -n stat` on the same file when sox is
// installed (counter sox_ratio: sox's time over ours); and PCM16 to float
// conversion of 64 KB blocks beside memcpy of the same block. Writing sound:
// a minute, and an hour, of the same format in 4096-frame blocks to a new
// WAV file, closed with its sizes made true (bytes of samples per second);
// the hour's header is made true once a second while it grows.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/files/sound_file.h"
#include "audio/formats/sample_format.h"
#include "audio/streams/wave_source_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "shell/values/sample_conversion.h"

namespace {

constexpr int kRate = 16000;
constexpr int kSeconds = 3600;
constexpr int kBlockFrames = 65536;

std::filesystem::path g_folder;
std::filesystem::path g_file;

// A sweep from 200 to 3000 Hz plus a 440 Hz tone at -6 dB, written by the
// sound-file object itself.
void MakeHourFile() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zeq-audio-bench-XXXXXX").string();
  g_folder = ::mkdtemp(pattern.data());
  g_file = g_folder / "hour.wav";
  CSoundFile file;
  file.Create(g_file.wstring(), kPcm16 | CSoundFile::kRiffWave, 1, kRate, nullptr);
  std::vector<int16_t> block(kBlockFrames);
  double phase1 = 0, phase2 = 0;
  const int64_t total = int64_t{kRate} * kSeconds;
  for (int64_t first = 0; first < total; first += kBlockFrames) {
    int n = static_cast<int>(std::min<int64_t>(kBlockFrames, total - first));
    for (int i = 0; i < n; ++i) {
      double t = static_cast<double>(first + i) / (static_cast<double>(total));
      phase1 += 2 * M_PI * (200 + 2800 * t) / kRate;
      phase2 += 2 * M_PI * 440 / kRate;
      block[static_cast<size_t>(i)] = static_cast<int16_t>(16000 * (std::sin(phase1) + std::sin(phase2)) / 2);
    }
    file.WriteFrames(first, n, block.data());
  }
  file.Close();
}

double ReadThroughCursor(std::vector<double>& out) {
  CSoundFile file;
  file.Open(g_file.wstring(), CSoundFile::kReadOnly, 0, 0.0, 0, nullptr);
  CChannelSet all;
  all.SelectAll();
  CWaveSourceStream stream(&file, 0, static_cast<int>(file.GetFrameCount()), all);
  auto cursor = stream.OpenCursor(CWaveStream::kRead | kFloat, nullptr, kBlockFrames, 0, 0);
  std::vector<float> channel(kBlockFrames);
  double sum = 0;
  for (int n; (n = cursor->TransferBlock()) > 0;) {
    cursor->CopyChannel(channel.data(), 0, n);
    ConvertFloatToDouble(channel.data(), n, out.data());
    sum += out[0];
  }
  cursor.reset();
  return sum;
}

void BM_ReadHourIntoDoubles(benchmark::State& state) {
  std::vector<double> out(kBlockFrames);
  ReadThroughCursor(out);  // into the page cache
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ReadThroughCursor(out));
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.SetBytesProcessed(state.iterations() * int64_t{kRate} * kSeconds * 2);
  std::string command = "sox " + g_file.string() + " -n stat 2>/dev/null";
  if (std::system("command -v sox >/dev/null 2>&1") == 0) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) == 0) {
      double sox = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      state.counters["sox_ratio"] = sox / (seconds / static_cast<double>(state.iterations()));
    }
  }
}
BENCHMARK(BM_ReadHourIntoDoubles)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Writes `seconds` of 16 kHz mono PCM16 in 4096-frame blocks to a new WAV
// file and closes it.
void WriteAndClose(benchmark::State& state, int seconds) {
  const int frames = kRate * seconds;
  constexpr int kWriteFrames = 4096;
  const std::vector<int16_t> block(kWriteFrames, 1000);
  const std::filesystem::path path = g_folder / "written.wav";
  for (auto _ : state) {
    std::filesystem::remove(path);
    CSoundFile file;
    file.Create(path.wstring(), kPcm16 | CSoundFile::kRiffWave, 1, kRate, nullptr);
    for (int first = 0; first < frames; first += kWriteFrames)
      file.WriteFrames(first, std::min(kWriteFrames, frames - first), block.data());
    benchmark::DoNotOptimize(file.Close());
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * int64_t{frames} * 2);
}

void BM_WriteMinuteAndClose(benchmark::State& state) { WriteAndClose(state, 60); }
BENCHMARK(BM_WriteMinuteAndClose)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteHourAndClose(benchmark::State& state) { WriteAndClose(state, kSeconds); }
BENCHMARK(BM_WriteHourAndClose)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

constexpr int kBlockSamples = 65536 / 2;  // 64 KB of PCM16

void BM_Pcm16ToFloatBlock(benchmark::State& state) {
  std::vector<int16_t> in(kBlockSamples);
  for (int i = 0; i < kBlockSamples; ++i) in[static_cast<size_t>(i)] = static_cast<int16_t>(i * 7);
  std::vector<float> out(kBlockSamples);
  for (auto _ : state) {
    ConvertSamples(kPcm16, in.data(), 0, 1, kFloat, out.data(), 0, 1, kBlockSamples);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlockSamples);
}
BENCHMARK(BM_Pcm16ToFloatBlock);

// The same 64 KB block copied: the floor any conversion is measured against.
void BM_MemcpyBlock(benchmark::State& state) {
  std::vector<int16_t> in(kBlockSamples, 3);
  std::vector<int16_t> out(kBlockSamples);
  for (auto _ : state) {
    std::memcpy(out.data(), in.data(), in.size() * sizeof(int16_t));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlockSamples);
}
BENCHMARK(BM_MemcpyBlock);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  MakeHourFile();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(g_folder);
  return 0;
}
