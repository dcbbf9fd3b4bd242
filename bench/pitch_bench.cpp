// F0AC over one hour of 16 kHz audio (a sweep from 200 to 3000 Hz plus a
// 440 Hz tone, made by sox when it is installed), beside praat's To Pitch
// (ac) on the same file with the same range, 75 to 600 Hz, when praat is
// installed (counter praat_ratio, our time over praat's; both may use
// several threads).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/pitch_functions.h"

namespace {

void BM_F0acOneHour(benchmark::State& state) {
  const CHourOfAudio audio;
  std::vector<double> samples = audio.Samples();
  CNumMatrix x(static_cast<int>(samples.size()), 1);
  std::copy(samples.begin(), samples.end(), x.GetElementPtr(0, 0));
  samples = {};  // half a gigabyte

  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::vector<CNumMatrix> args(kMaxCallArgs);
  args[1] = CNumMatrix(static_cast<double>(CHourOfAudio::kRate));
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
  const double praat =
      audio.PraatSeconds("pitch = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");
  if (praat > 0) {
    state.counters["praat_seconds"] = praat;
    state.counters["praat_ratio"] = best / praat;
  }
}
BENCHMARK(BM_F0acOneHour)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
