// Elementary atoms at work: a circuit that reduces an hour of 16 kHz sound
// to one RMS level per 1024-sample frame in a table (speed as a multiple of
// real time), and RESAMPLE from 16 kHz to 8 kHz (input samples per second).

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "atoms/elementary/elementary_atoms.h"
#include "items/table/table_test_support.h"
#include "spu/atom_test_harness.h"
#include "spu/spu_test_support.h"
#include "spu/wave_test_support.h"

namespace {

constexpr double kRate = 16000.0;
// 57,600,000 samples, which still fits an int, as do the sums of offset and count in Transfer.
constexpr int kHourFrames = 3600 * 16000;

// A mono stream of any length repeating one second of a tone, so that an
// hour needs no hour of memory.
class CToneStream : public CWaveStream {
 public:
  // One second holds 16000 samples and exactly 440 cycles of the tone, so the last sample leads
  // into the first and the repeats join without a jump.
  explicit CToneStream(int frames) : m_second(static_cast<size_t>(kRate)) {
    m_nType = kStream;
    m_nChannels = 1;
    m_dRate = kRate;
    m_nEnd = frames;
    for (size_t i = 0; i < m_second.size(); ++i)
      m_second[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate));
  }
  bool IsValid() override { return true; }
  // Serves float samples only and grants a request whole or not at all: a range reaching past
  // m_nEnd is refused, not shortened, so a successful call returns the full count.
  int Transfer(int flags, int offset, int count, void* buffer) override {
    if ((flags & kFormatMask) != kFloat || offset < 0 || offset + count > m_nEnd) return kRefused;
    auto* pOut = static_cast<float*>(buffer);
    const auto n = static_cast<int>(m_second.size());
    for (int done = 0; done < count;) {
      // The position wraps at the end of the stored second. For offset 15900 and count 1024, the
      // first pass copies 100 samples from 15900 and the second 924 from 0.
      const int at = (offset + done) % n;
      const int chunk = std::min(count - done, n - at);
      std::copy_n(m_second.data() + at, chunk, pOut + done);
      done += chunk;
    }
    return count;
  }

 private:
  std::vector<float> m_second;
};

void BM_HourOfFramesToRmsTable(benchmark::State& state) {
  RegisterElementaryAtoms();
  CShellWave wave(nullptr, std::make_unique<CToneStream>(kHourFrames));
  for (auto _ : state) {
    state.PauseTiming();
    // A new table for each run, so that the entry count checked below comes from this run alone.
    auto table = MakeTable({{kFieldNum, L"rms"}});
    CFakeSpuHost::SWorld world;
    world.Add(L"[SPU LEVELS A]\nf=ASIGIN\nf SIG=w L=1024\nr=RMS\nr f.X1\nt=IN2TABLE\nt TABLE=levels X0=r.Y");
    // The world holds plain pointers to the wave and the table, so both must outlive the SPU that
    // works on them.
    world.items[L"w"] = {CShellWave::kTypeCode, &wave};
    world.items[L"levels"] = {CShellTable::kTypeCode, table.get()};
    int32_t nCode = 0;
    const std::wstring words[] = {L"LEVELS", L"s", L"0"};
    auto pSpu = CShellSPU::Create(words, std::make_unique<CFakeSpuHost>(world), true, &nCode);
    state.ResumeTiming();
    // Only this call is timed. The rows are counted right after it, so the whole hour must be
    // processed by the time it returns.
    pSpu->PostCommand(&world, CShellSPU::kMsgRun, 0);
    state.PauseTiming();
    // Rounded up so that a partial last frame would count; here 57,600,000 / 1024 is exactly 56250
    // rows.
    if (table->GetEntryCount() != (kHourFrames + 1023) / 1024) state.SkipWithError("not every frame was stored");
    // Destroyed while the clock is stopped, which keeps its teardown out of the result.
    pSpu.reset();
    state.ResumeTiming();
  }
  // Seconds of sound per second of work.
  state.counters["x_real_time"] =
      benchmark::Counter(3600.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
// With real time the rate counter divides by wall-clock time, not by the main thread's CPU time.
BENCHMARK(BM_HourOfFramesToRmsTable)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Resample16kTo8k(benchmark::State& state) {
  RegisterElementaryAtoms();
  const int nInput = 16000 * 100;
  std::vector<float> tone(static_cast<size_t>(nInput));
  for (int i = 0; i < nInput; ++i)
    tone[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 440.0 * i / kRate));
  auto in = MakeWave(1, kRate, tone);
  // Half the rate and half the samples, 800,000 for 1,600,000, so both waves last 100 seconds.
  auto out = MakeWave(1, kRate / 2, std::vector<float>(static_cast<size_t>(nInput / 2)));
  for (auto _ : state) {
    // Built anew in each iteration with the clock running, so the time includes binding the items
    // and Prepare as well as the resampling.
    CAtomHarness h(L"RESAMPLE");
    h.AddItem(L"in", CShellWave::kTypeCode, in.get());
    h.AddItem(L"out", CShellWave::kTypeCode, out.get());
    h.SetConstant(L"WI", std::wstring(L"in"));
    h.SetConstant(L"WO", std::wstring(L"out"));
    if (!h.Prepare()) state.SkipWithError("RESAMPLE did not prepare");
    h.Run(1 << 30);
    if (!h.IsDone() || !h.Error().empty()) state.SkipWithError("RESAMPLE did not finish");
  }
  state.counters["input_samples_per_s"] = benchmark::Counter(
      static_cast<double>(nInput) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Resample16kTo8k)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
