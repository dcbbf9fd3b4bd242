// F0AC over one hour of 16 kHz audio (a sweep from 200 to 3000 Hz plus a
// 440 Hz tone, made by sox when it is installed), beside praat's To Pitch
// (ac) on the same file with the same range, 75 to 600 Hz, when praat is
// installed (counter praat_ratio, our time over praat's; both may use
// several threads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "bench/peer_output.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/pitch_functions.h"

namespace {

constexpr int kRate = 16000;
constexpr int kSeconds = 3600;

bool Have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The samples of a 16-bit mono WAV file, scaled to [-1, 1).
std::vector<double> ReadWav16(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> x;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    uint32_t size = 0;
    for (int k = 0; k < 4; ++k) size |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 4 + k])) << (8 * k);
    if (std::string(&bytes[at], 4) == "data") {
      const size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
      x.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const auto low = static_cast<unsigned char>(bytes[at + 8 + 2 * i]);
        const auto high = static_cast<unsigned char>(bytes[at + 9 + 2 * i]);
        x[i] = static_cast<int16_t>(low | (high << 8)) / 32768.0;
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return x;
}

// The same two components synthesised here when sox is missing.
std::vector<double> Synthesise() {
  std::vector<double> x(static_cast<size_t>(kRate) * kSeconds);
  const double duration = kSeconds;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double sweep = 2 * std::numbers::pi * (200 * t + (3000 - 200) * t * t / (2 * duration));
    x[i] = 0.5 * 0.5 * (std::sin(sweep) + std::sin(2 * std::numbers::pi * 440 * t));
  }
  return x;
}

// praat's wall time for To Pitch (ac) on the file, or 0.
double PraatSeconds(const std::filesystem::path& folder, const std::filesystem::path& wav) {
  const std::filesystem::path script = folder / "pitch.praat";
  std::ofstream(script) << "sound = Read from file: \"" << wav.string() << "\"\n"
                        << "stopwatch\n"
                        << "pitch = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600\n"
                        << "seconds = stopwatch\n"
                        << "writeInfoLine: fixed$ (seconds, 6)\n";
  return ReadPeerNumber("praat --run \"" + script.string() + "\" 2>/dev/null").value_or(0);
}

void BM_F0acOneHour(benchmark::State& state) {
  char pattern[] = "/tmp/zeq_pitch_bench_XXXXXX";
  if (!mkdtemp(pattern)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::filesystem::path folder = pattern, wav = folder / "f.wav";
  const std::string sox =
      "sox -n -r 16000 -b 16 -c 1 \"" + wav.string() + "\" synth 3600 sine 200-3000 sine 440 gain -6";
  const bool haveFile = Have("sox") && std::system(sox.c_str()) == 0;
  std::vector<double> samples = haveFile ? ReadWav16(wav) : Synthesise();
  CNumMatrix x(static_cast<int>(samples.size()), 1);
  std::copy(samples.begin(), samples.end(), x.GetElementPtr(0, 0));
  samples = {};  // half a gigabyte

  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::vector<CNumMatrix> args(kMaxCallArgs);
  args[1] = CNumMatrix(static_cast<double>(kRate));
  args[2] = CNumMatrix(0.0);
  args[3] = CNumMatrix(75.0);
  args[4] = CNumMatrix(600.0);
  double best = 1e30;
  for (auto _ : state) {
    args[0] = x;
    CNumMatrix result;
    const auto start = std::chrono::steady_clock::now();
    const bool ok = BuiltinF0AC(eval, 5, args.data(), result);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!ok) state.SkipWithError("F0AC failed");
    benchmark::DoNotOptimize(result);
  }
  state.counters["seconds"] = best;
  if (haveFile && Have("praat")) {
    if (const double praat = PraatSeconds(folder, wav); praat > 0) {
      state.counters["praat_seconds"] = praat;
      state.counters["praat_ratio"] = best / praat;
    }
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_F0acOneHour)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
