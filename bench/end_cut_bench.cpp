// What the mark of a write that an end cut short must not break costs while
// no signal has come: the WAVE writer, the log and every replaced file take
// one per write (a block of frames, a log line, a file). Every SAVE and
// every file written in place also leaves a note for the end cut: set
// against the smallest file replaced whole, the least such a write costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/files/replace_file.h"
#include "platform/process/end_cut.h"
#include "platform/process/write_note.h"

namespace {

void UncutWrite(benchmark::State& state) {
  for (auto _ : state) {
    platform::CUncutWrite uncut;
    benchmark::DoNotOptimize(&uncut);
  }
}
BENCHMARK(UncutWrite);

void NestedUncutWrite(benchmark::State& state) {
  platform::CUncutWrite outer;
  for (auto _ : state) {
    platform::CUncutWrite uncut;
    benchmark::DoNotOptimize(&uncut);
  }
}
BENCHMARK(NestedUncutWrite);

void SaveNote(benchmark::State& state) {
  const std::string path = "/home/someone/measurements/session-2024-01-15/table.txt";
  for (auto _ : state) {
    platform::CWriteNote note([](const void* noted) { return *static_cast<const std::string*>(noted); }, &path);
    benchmark::DoNotOptimize(&note);
  }
}
BENCHMARK(SaveNote);

void ReplaceSmallFile(benchmark::State& state) {
  char folder[] = "/tmp/end_cut_bench_XXXXXX";
  if (!::mkdtemp(folder)) return state.SkipWithError("no temporary folder");
  const std::string path = std::string(folder) + "/t.txt";
  for (auto _ : state) benchmark::DoNotOptimize(platform::ReplaceFileContent(path, "a row\r\n"));
  ::unlink(path.c_str());
  ::rmdir(folder);
}
BENCHMARK(ReplaceSmallFile);

}  // namespace

BENCHMARK_MAIN();
