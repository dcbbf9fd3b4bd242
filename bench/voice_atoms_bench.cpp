// The voice atoms over an hour of 16 kHz audio. F0AC (75 to 600 Hz) on the
// hour sox makes, beside the built-in function F0AC on the same samples
// (counter function_ratio, the atom's time over the function's) and praat's
// To Pitch (ac) with the same settings when praat is installed
// (praat_ratio); PERIODS on an hour of a 120 Hz voice tracked every 10 ms
// (counter realtime, hours of sound per hour of work).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "bench/f0ac_atom_setup.h"
#include "bench/hour_of_audio.h"
#include "bench/peer_output.h"
#include "dsp/tracking/pitch_autocorrelation.h"
#include "items/table/table_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_F0acAtomOneHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  const CHourOfAudio audio;
  const std::vector<double> samples = audio.Samples();
  auto wave = MakeWave(1, CHourOfAudio::kRate, std::vector<float>(samples.begin(), samples.end()));
  auto table = MakeTable({{kFieldNum, L"f0"}, {kFieldNum, L"position"}});
  CAtomHarness h(L"F0AC");
  SetUpF0acAtom(h, wave.get(), table.get());
  if (!h.Prepare()) {
    state.SkipWithError("F0AC refused to prepare");
    return;
  }
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (h.Run(1) != 1) state.SkipWithError("F0AC failed");
    best = std::min(best, Seconds(start));
  }
  state.counters["seconds"] = best;
  state.counters["frames"] = table->GetRowCount();

  SPitchSettings s{.m_dSampleRate = CHourOfAudio::kRate, .m_dFloor = 75, .m_dCeiling = 600,
                   .m_dSilenceThreshold = 0.03, .m_dVoicingThreshold = 0.45, .m_dOctaveCost = 0.01,
                   .m_dOctaveJumpCost = 0.35, .m_dVoicedUnvoicedCost = 0.14};
  // The function refuses a ceiling above a quarter of the rate: 600 Hz is below.
  std::vector<double> f0;
  double function = 1e30;
  for (int k = 0; k < 2; ++k) {
    const auto start = std::chrono::steady_clock::now();
    TrackPitchAc(samples.data(), static_cast<int>(samples.size()), s, f0);
    function = std::min(function, Seconds(start));
  }
  state.counters["function_seconds"] = function;
  state.counters["function_ratio"] = best / function;
  const double praat =
      audio.PraatSeconds("pitch = To Pitch (ac): 0, 75, 15, \"no\", 0.03, 0.45, 0.01, 0.35, 0.14, 600");
  if (praat > 0) {
    state.counters["praat_seconds"] = praat;
    state.counters["praat_ratio"] = best / praat;
  }
}
BENCHMARK(BM_F0acAtomOneHour)->Iterations(2)->Unit(benchmark::kSecond);

void BM_PeriodsOneHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  constexpr double kRate = CHourOfAudio::kRate;
  std::vector<float> voice(static_cast<size_t>(kRate) * CHourOfAudio::kSeconds);
  for (size_t i = 0; i < voice.size(); ++i) {
    const double phase = 2.0 * std::numbers::pi * 120.0 * static_cast<double>(i) / kRate;
    voice[i] = static_cast<float>(0.5 * std::sin(phase) + 0.3 * std::sin(2 * phase + 0.4));
  }
  auto wave = MakeWave(1, kRate, std::move(voice));
  auto f0 = MakeTable({{kFieldNum, L"f0"}, {kFieldNum, L"position"}});
  const int frames = CHourOfAudio::kSeconds * 100 - 4;
  int32_t first = 0;
  int code = 0;
  (void)f0->AppendRows(first, frames);  // a bench table takes what it is given
  for (int k = 0; k < frames; ++k) {
    f0->SetCellNumber(k, 0, 120.0, &code);
    f0->SetCellNumber(k, 1, 321.0 + 160.0 * k, &code);
  }
  auto marks = MakeTable({{kFieldNum, L"position"}, {kFieldNum, L"value"}, {kFieldNum, L"code"}});
  CAtomHarness h(L"PERIODS");
  h.AddItem(L"w", CShellWave::kTypeCode, wave.get());
  h.AddItem(L"f0", CShellTable::kTypeCode, f0.get());
  h.AddItem(L"marks", CShellTable::kTypeCode, marks.get());
  h.SetConstant(L"WaveItem", std::wstring(L"w"));
  h.SetConstant(L"F0Table", std::wstring(L"f0"));
  h.SetConstant(L"PeriodTable", std::wstring(L"marks"));
  const std::pair<const wchar_t*, double> settings[] = {
      {L"NSampWindow", 640},        {L"DeltaT", 0.01},       {L"x1", 0.02},
      {L"GlobalPeakPercentage", 0.1}, {L"PeriodDeviation", 0.1}, {L"MaxF0", 600},
      {L"MaxCorrCandidates", 10},   {L"CorrSearchThreshold", 0.75}};
  for (const auto& [name, value] : settings) h.SetConstant(name, value);
  if (!h.Prepare()) {
    state.SkipWithError("PERIODS refused to prepare");
    return;
  }
  double best = 1e30;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (h.Run(1) != 1) state.SkipWithError("PERIODS failed");
    best = std::min(best, Seconds(start));
  }
  state.counters["seconds"] = best;
  state.counters["marks"] = marks->GetRowCount();
  state.counters["realtime"] = CHourOfAudio::kSeconds / best;
}
BENCHMARK(BM_PeriodsOneHour)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
