// A path's way to the system and back: the one pass of NativeFormOf beside
// the two it replaced (UTF-8, then backslashes turned), and PathFromSystem
// beside the plain decoding of text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "platform/files/system_path.h"
#include "platform/text/utf8.h"

namespace {

const std::wstring kPath = L"C:\\Users\\lab\\Messungen 2026\\Pr\u00FCfstand 3\\Lauf_0042\\caf\xDCE9-kanal-07.wav";
const std::string kNative = platform::NativeFormOf(kPath);

void NativeFormInOnePass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::NativeFormOf(kPath));
}
BENCHMARK(NativeFormInOnePass);

void Utf8ThenSlashes(benchmark::State& state) {
  for (auto _ : state) {
    std::string bytes = platform::ToUtf8(kPath);
    std::replace(bytes.begin(), bytes.end(), '\\', '/');
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(Utf8ThenSlashes);

void PathFromSystemBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::PathFromSystem(kNative));
}
BENCHMARK(PathFromSystemBytes);

void TextFromUtf8(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::FromUtf8(kNative));
}
BENCHMARK(TextFromUtf8);

}  // namespace

BENCHMARK_MAIN();
