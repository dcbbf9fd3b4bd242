// Synthesis and vocoder atoms over an hour of 16 kHz sound, driven through
// the atom harness (speed as a multiple of real time): KLATTSYN in the
// cascade-parallel configuration with six formants and the natural source,
// 160 samples a frame, and CISIM1 with twelve noise channels over the
// hour's samples in blocks of 160.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "bench/hour_of_audio.h"
#include "items/table/table_test_support.h"
#include "spu/atom_test_harness.h"

namespace {

constexpr int kFrame = 160;
constexpr int kHourFrames = CHourOfAudio::kRate * CHourOfAudio::kSeconds / kFrame;

void BM_KlattHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  auto config = MakeTable({{kFieldString, L"ID"}, {kFieldNum, L"NumVal"}, {kFieldString, L"StrVal"}});
  AddRow(*config, L"synthesismodel;;cascadeparallel");
  AddRow(*config, L"nfcascade;6;");
  auto frames = MakeTable({{kFieldNum, L"F0"}, {kFieldNum, L"F1"}, {kFieldNum, L"F2"}});
  AddRow(*frames, L"110;600;1400");
  for (auto _ : state) {
    CAtomHarness h(L"KLATTSYN");
    h.AddItem(L"cfg", CShellTable::kTypeCode, config.get());
    h.AddItem(L"frames", CShellTable::kTypeCode, frames.get());
    h.SetConstant(L"SR", static_cast<double>(CHourOfAudio::kRate));
    h.SetConstant(L"N", static_cast<double>(kFrame));
    h.SetConstant(L"SYNMODE", std::wstring(L"loop"));
    h.SetConstant(L"OUTMODE", std::wstring(L"all"));
    h.SetConstant(L"TCONFIG", std::wstring(L"cfg"));
    h.SetConstant(L"TFRAME", std::wstring(L"frames"));
    if (!h.Prepare() || h.Run(kHourFrames) != kHourFrames) state.SkipWithError("KLATTSYN failed");
  }
  state.counters["x_real_time"] =
      benchmark::Counter(CHourOfAudio::kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KlattHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_VocoderHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  const std::vector<double> samples = CHourOfAudio().Samples();
  // The defaults but the top band edge, which must lie below SR/2 = 8000 Hz.
  auto table = MakeTable({{kFieldNum, L"V"}}, CShellTable::kParameter);
  for (const wchar_t* row : {L"0", L"4", L"1", L"1200", L"1", L"12", L"0", L"300", L"7900"}) AddRow(*table, row);
  const int nBlocks = static_cast<int>(samples.size() / kFrame);
  for (auto _ : state) {
    CAtomHarness h(L"CISIM1");
    h.AddItem(L"pt", CShellTable::kTypeCode, table.get());
    h.SetConstant(L"PT", std::wstring(L"pt"));
    h.SetConstant(L"SR", static_cast<double>(CHourOfAudio::kRate));
    h.Feed(L"X").SetVectorFrom(kFrame, samples.data());
    if (!h.Prepare()) state.SkipWithError("CISIM1 refused");
    CShellData& x = h.Feed(L"X");
    const int nDone = h.Run(nBlocks, [&](int n) {
      std::copy_n(samples.data() + static_cast<size_t>(n) * kFrame, kFrame, x.GetColumnData(0));
    });
    if (nDone != nBlocks) state.SkipWithError("CISIM1 failed");
  }
  state.counters["x_real_time"] = benchmark::Counter(
      static_cast<double>(nBlocks) * kFrame / CHourOfAudio::kRate * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VocoderHour)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
