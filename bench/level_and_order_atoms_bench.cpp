// Analysis atoms at work, as multiples of real time: ORDERSP2 over an hour
// of 16 kHz signal and tacho (L = 1024), and ADASEG fed 257-bin spectra
// every 10 ms for an hour (360,000 steps, a 60 s long window).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "items/table/table_test_support.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

constexpr double kRate = 16000.0;
constexpr int kHourFrames = 3600 * 16000;

// A mono stream of an hour made on demand: a machine at 25 rev/s with a
// tone on order 3 (signal) or 4 pulses per revolution (tacho).
class CMachineStream : public CWaveStream {
 public:
  explicit CMachineStream(bool bTacho) : m_bTacho(bTacho) {
    m_nType = kStream;
    m_nChannels = 1;
    m_dRate = kRate;
    m_nEnd = kHourFrames;
  }
  bool IsValid() override { return true; }
  // Fills the buffer from the absolute frame offset alone, with no state carried between calls, so
  // blocks may be asked for in any order or twice and still join without a jump. A format other
  // than float, a negative offset or a range past the end is refused before anything is written; a
  // request is not shortened to fit.
  int Transfer(int flags, int offset, int count, void* buffer) override {
    if ((flags & kFormatMask) != kFloat || offset < 0 || offset + count > m_nEnd) return kRefused;
    auto* pOut = static_cast<float*>(buffer);
    for (int i = 0; i < count; ++i) {
      // At 25 rev/s a revolution takes 640 frames. Frame 200 gives 0.3125 revolutions and a pulse
      // position of 1.25, whose fraction 0.25 is below 0.5, so the tacho is 1; at frame 240 the
      // fraction reaches 0.5 and it falls to 0.
      const double revolutions = 25.0 * (offset + i) / kRate;
      const double pulse = 4.0 * revolutions;
      pOut[i] = m_bTacho ? (pulse - std::floor(pulse) < 0.5 ? 1.0f : 0.0f)
                         : static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 3.0 * revolutions));
    }
    return count;
  }

 private:
  bool m_bTacho;
};

void BM_OrderSpectraOfAnHour(benchmark::State& state) {
  RegisterAnalysisAtoms();
  CShellWave signal(nullptr, std::make_unique<CMachineStream>(false));
  CShellWave tacho(nullptr, std::make_unique<CMachineStream>(true));
  // Counts the 1024-frame windows that lie wholly in the hour at a hop of 512: (57,600,000 - 1024)
  // / 512 + 1 = 112,499. Run must return this number or the case is marked as failed.
  const int nFrames = (kHourFrames - 1024) / 512 + 1;
  for (auto _ : state) {
    CAtomHarness h(L"ORDERSP2");
    h.SetConstant(L"WSIG", std::wstring(L"sig"));
    h.SetConstant(L"WROT", std::wstring(L"rot"));
    h.SetConstant(L"TO", 4.0);
    h.AddItem(L"sig", CShellWave::kTypeCode, &signal);
    h.AddItem(L"rot", CShellWave::kTypeCode, &tacho);
    if (!h.Prepare() || h.Run(nFrames) != nFrames) state.SkipWithError("the run failed");
    benchmark::DoNotOptimize(h.Output(L"ASP").GetColumnData(0));
  }
  // Each iteration stands for 3600 s of signal and the rate divides by elapsed time, so a run of
  // 36 s shows as 100.
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  DeleteAtomPrototypes();
}
BENCHMARK(BM_OrderSpectraOfAnHour)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_SegmentsOfAnHourOfSpectra(benchmark::State& state) {
  RegisterAnalysisAtoms();
  // 10 ms steps, 31.25 Hz bins (257 to 8000 Hz), A-weighting, every other
  // parameter its default (60 s long window).
  auto param = MakeTable({{kFieldNum, L"v"}});
  AddRow(*param, L"0.01");
  AddRow(*param, L"31.25");
  std::vector<double> quiet(257), loud(257);
  for (size_t k = 0; k < quiet.size(); ++k) {
    quiet[k] = 0.01 * (1.0 + 0.1 * std::sin(static_cast<double>(k)));
    loud[k] = 100.0 * quiet[k];
  }
  constexpr int kSteps = 360000;
  int64_t nRows = 0;
  for (auto _ : state) {
    // A new table per iteration, so that the row count read after the run belongs to that run
    // alone.
    auto segments = std::make_unique<CShellTable>(nullptr, 14, CShellTable::kExtended, 0, 0);
    for (int32_t slot = 0; slot < 14; ++slot)
      segments->DefineField(false, nullptr, slot, kFieldNum, L"f" + std::to_wstring(slot), 0, 0);
    CAtomHarness h(L"ADASEG");
    h.Feed(L"A1").SetVectorFrom(257, quiet.data());
    h.SetConstant(L"TABPAR", std::wstring(L"par"));
    h.SetConstant(L"TABSEG", std::wstring(L"seg"));
    h.AddItem(L"par", CShellTable::kTypeCode, param.get());
    h.AddItem(L"seg", CShellTable::kTypeCode, segments.get());
    if (!h.Prepare()) state.SkipWithError("the preparation failed");
    // A 10 s event every 2 minutes.
    const int nDone = h.Run(kSteps, [&](int n) {
      // With 10 ms steps, 12,000 steps are 120 s: the input is loud from step 6000 to 6999, that
      // is from 60 s to 70 s of each cycle, which gives 30 events in the hour. The reference picks
      // one of the two spectra without copying it.
      const std::vector<double>& a = n % 12000 >= 6000 && n % 12000 < 7000 ? loud : quiet;
      h.Feed(L"A1").SetVectorFrom(257, a.data());
    });
    if (nDone != kSteps) state.SkipWithError("the run failed");
    nRows = segments->GetEntryCount();
  }
  state.counters["segments"] = static_cast<double>(nRows);
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  DeleteAtomPrototypes();
}
BENCHMARK(BM_SegmentsOfAnHourOfSpectra)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
