// Tracking atoms over one hour of 16 kHz audio. F0SIFT in a circuit,
// CSIGIN (40 ms frames every 10 ms) -> F0SIFT with its tracker, over the
// hour of bench/hour_of_audio.h: counter realtime, an hour over our
// seconds. FORMANTS closing the tracks of 360,000 frames (an hour at 10 ms)
// of 8 candidates each: four formants gliding apart from four stray
// candidates, with a pause every two seconds; the frames are collected
// first and only Stop (linking, numbering, one table row per frame) is
// timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/elementary/elementary_atoms.h"
#include "bench/circuit_over_hour.h"
#include "bench/hour_of_audio.h"
#include "items/table/table_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

namespace {

void BM_F0SiftOneHour(benchmark::State& state) {
  RegisterElementaryAtoms();
  RegisterAnalysisAtoms();
  const CHourOfAudio audio;
  const std::unique_ptr<CShellWave> wave = HourAsWave(audio);
  const double best =
      BestCircuitRun(state, L"[SPU SIFT A]\nf=CSIGIN\nf SIG=w L=640 S=160\np=F0SIFT\np X=f.X1 SR=16000 MODE=Yes",
                     L"SIFT", *wave, CHourOfAudio::kRate * CHourOfAudio::kSeconds / 160);
  state.counters["seconds"] = best;
  state.counters["realtime"] = CHourOfAudio::kSeconds / best;
}
BENCHMARK(BM_F0SiftOneHour)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

// The 8 candidates of frame t, ascending slots shuffled by t.
void Candidates(int t, uint32_t* pSeed, std::vector<double>* pFrame) {
  const double phase = 2.0 * std::numbers::pi * t / 700.0;
  const double formants[] = {500 + 150 * std::sin(phase), 1500 + 300 * std::sin(phase * 0.7),
                             2500 + 200 * std::cos(phase * 1.3), 3500 + 100 * std::sin(phase * 0.4)};
  std::vector<double>& frame = *pFrame;
  for (size_t k = 0; k < 4; ++k) frame[k] = formants[k];
  for (size_t k = 4; k < 8; ++k) {
    *pSeed = *pSeed * 1664525u + 1013904223u;
    frame[k] = 200.0 + (*pSeed >> 8) % 3800;
  }
  std::rotate(frame.begin(), frame.begin() + t % 8, frame.end());
}

void BM_FormantsCloseAnHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  constexpr int kFrames = 360000;
  double best = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    auto table = MakeTable({{kFieldNum, L"F1"}, {kFieldNum, L"F2"}, {kFieldNum, L"F3"}, {kFieldNum, L"F4"}});
    CAtomHarness h(L"FORMANTS");
    h.AddItem(L"t", CShellTable::kTypeCode, table.get());
    h.SetConstant(L"TABLE", std::wstring(L"t"));
    h.SetConstant(L"M", 8.0);
    std::vector<double> frame(8, 0.0);
    h.Feed(L"F").SetVectorFrom(8, frame.data());
    if (!h.Prepare()) {
      state.SkipWithError("FORMANTS did not prepare");
      break;
    }
    uint32_t seed = 1;
    const int nDone = h.Run(kFrames, [&](int t) {
      Candidates(t, &seed, &frame);
      h.Feed(L"F").SetVectorFrom(8, frame.data());
      h.Feed(L"F0").SetScalar(t % 200 < 10 ? 0.0 : 120.0);
    });
    if (nDone != kFrames) state.SkipWithError("frames are missing");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    h.Stop();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (table->GetRowCount() != kFrames) state.SkipWithError("rows are missing");
  }
  state.counters["seconds"] = best;
}
BENCHMARK(BM_FormantsCloseAnHour)->Iterations(2)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
