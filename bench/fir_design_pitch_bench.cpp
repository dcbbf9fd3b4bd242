// FIR1 and F0AC in short runs: the design of a windowed-sinc filter of 1,001
// and 200,001 taps, the design of 101 taps with a minute of samples filtered,
// and the pitch of one minute of 16 kHz audio (a sweep from 200 to 3000 Hz
// plus a 440 Hz tone) by the function and by the atom. Short enough to run
// under an instruction counter.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "bench/f0ac_atom_setup.h"
#include "items/table/table_test_support.h"
#include "library/eval/ex_eval.h"
#include "library/eval/fake_eval_resolver.h"
#include "library/functions/filter_functions.h"
#include "library/functions/pitch_functions.h"
#include "spu/atom_test_harness.h"
#include "spu/wave_test_support.h"

namespace {

constexpr int kRate = 16000;
constexpr int kSeconds = 60;

std::vector<double> Minute() {
  // 16000 * 60 = 960,000 samples.
  std::vector<double> x(static_cast<size_t>(kRate) * kSeconds);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The phase is 2 pi times the integral of the frequency 200 + 2800 * t / 60, hence the t * t
    // term with 2 * kSeconds below it. At t = 60 the frequency reaches 3000 Hz and the sweep has
    // made 12,000 + 84,000 = 96,000 cycles.
    const double sweep = 2 * std::numbers::pi * (200 * t + (3000 - 200) * t * t / (2.0 * kSeconds));
    // Two sines of at most 1 each, times 0.25, stay within -0.5 to 0.5.
    x[i] = 0.25 * (std::sin(sweep) + std::sin(2 * std::numbers::pi * 440 * t));
  }
  return x;
}

void BM_Fir1Design(benchmark::State& state) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::vector<CNumMatrix> args(kMaxCallArgs);
  args[0] = CNumMatrix(0.1);
  args[1] = CNumMatrix(0.2);
  // The tap count comes from the benchmark's argument. The call passes a count of 3, so the
  // function is given no samples and the time is that of the design.
  args[2] = CNumMatrix(static_cast<double>(state.range(0)));
  for (auto _ : state) {
    CNumMatrix result;
    if (!BuiltinFIR1(eval, 3, args.data(), result)) state.SkipWithError("FIR1 failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Fir1Design)->Arg(1001)->Arg(200001)->Unit(benchmark::kMicrosecond);

void BM_Fir1Filtering(benchmark::State& state) {
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::vector<CNumMatrix> args(kMaxCallArgs);
  args[0] = CNumMatrix(0.1);
  args[1] = CNumMatrix(0.2);
  args[2] = CNumMatrix(101.0);
  const std::vector<double> x = Minute();
  CNumMatrix column(static_cast<int>(x.size()), 1);
  // The matrix has a single column, so the samples can be written in one run from its first
  // element.
  std::copy(x.begin(), x.end(), column.GetElementPtr(0, 0));
  args[3] = column;
  for (auto _ : state) {
    CNumMatrix result;
    // A count of 4 hands over the samples in args[3] too; each pass therefore designs the 101 taps
    // anew and then filters the minute.
    if (!BuiltinFIR1(eval, 4, args.data(), result)) state.SkipWithError("FIR1 failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_Fir1Filtering)->Unit(benchmark::kMillisecond);

void BM_F0acOneMinute(benchmark::State& state) {
  const std::vector<double> samples = Minute();
  CNumMatrix x(static_cast<int>(samples.size()), 1);
  std::copy(samples.begin(), samples.end(), x.GetElementPtr(0, 0));
  CFakeEvalResolver resolver;
  CExEval eval(resolver);
  std::vector<CNumMatrix> args(kMaxCallArgs);
  args[1] = CNumMatrix(static_cast<double>(kRate));
  args[2] = CNumMatrix(0.0);
  // The limits 75 and 600 Hz are those SetUpF0acAtom gives the atom, which keeps the two pitch
  // benchmarks comparable. Change them together.
  args[3] = CNumMatrix(75.0);
  args[4] = CNumMatrix(600.0);
  for (auto _ : state) {
    // The samples are set again for each pass inside the timed loop, so the reported time includes
    // this assignment.
    args[0] = x;
    CNumMatrix result;
    if (!BuiltinF0AC(eval, 5, args.data(), result)) state.SkipWithError("F0AC failed");
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_F0acOneMinute)->Unit(benchmark::kMillisecond);

void BM_F0acAtomOneMinute(benchmark::State& state) {
  RegisterAnalysisAtoms();
  const std::vector<double> samples = Minute();
  // The atom's wave holds floats, so it works on rounded samples where the function above gets
  // doubles.
  auto wave = MakeWave(1, kRate, std::vector<float>(samples.begin(), samples.end()));
  auto table = MakeTable({{kFieldNum, L"f0"}, {kFieldNum, L"position"}});
  CAtomHarness h(L"F0AC");
  // The harness receives plain pointers. wave and table are declared before h and so are destroyed
  // after it; keep that order.
  SetUpF0acAtom(h, wave.get(), table.get());
  if (!h.Prepare()) {
    state.SkipWithError("F0AC refused to prepare");
    // SkipWithError only marks the run as failed and does not leave the function; the return
    // passes over the loop and the counter.
    return;
  }
  for (auto _ : state) {
    if (h.Run(1) != 1) state.SkipWithError("F0AC failed");
  }
  state.counters["frames"] = table->GetRowCount();
}
BENCHMARK(BM_F0acAtomOneMinute)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
