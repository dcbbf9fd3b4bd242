// Fill, Trn and VMRow on 4 M elements (32 MB): a ramp, the turn of a square
// matrix, of a stereo column pair and of its two rows, and two matrices side
// by side turned into rows. Each run takes a new result, whose memory is
// first written by the function itself, as in a macro. Short enough to run
// under an instruction counter.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/builtin_run.h"
#include "library/functions/construction_functions.h"

namespace {

constexpr int kElements = 1 << 22;

// The matrix of the given shape holding 0, 1, 2, ... in column order.
CNumMatrix Ramp(int rows, int columns) {
  CNumMatrix m(rows, columns);
  for (int k = 0; k < rows * columns; ++k)
    m.GetElementPtr(0, 0)[k] = k;
  return m;
}

void BM_Fill(benchmark::State &state) {
  RunBuiltin(state, BuiltinFill,
             {CNumMatrix(static_cast<double>(kElements)), CNumMatrix(0.0),
              CNumMatrix(0.5)}, kElements);
}
BENCHMARK(BM_Fill)->Unit(benchmark::kMillisecond);

// Arg: the rows of the matrix turned (its columns make up 4 M elements).
void BM_Trn(benchmark::State &state) {
  const int rows = static_cast<int>(state.range(0));
  RunBuiltin(state, BuiltinTrn, {Ramp(rows, kElements / rows)}, kElements);
}
BENCHMARK(BM_Trn)->Arg(2048)->Arg(1 << 21)->Arg(2)->Unit(
    benchmark::kMillisecond);

void BM_VMRow(benchmark::State &state) {
  RunBuiltin(state, BuiltinVMRow, {Ramp(2048, 1024), Ramp(2048, 1024)}, kElements);
}
BENCHMARK(BM_VMRow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
