// Speed of the numeric matrix on large operands: element-wise arithmetic with
// a scalar and with a matrix, the matrix product, and a whole-matrix statistic.
#include <benchmark/benchmark.h>

#include "shell/values/num_matrix.h"

namespace {

CNumMatrix Ramp(int rows, int columns) {
  CNumMatrix matrix(rows, columns);
  // Nothing else here changes k, so the loop counts on NextElement to advance it and to return
  // null after the last element.
  int k = 0;
  while (double* element = matrix.NextElement(k)) *element = k * 0.001;
  return matrix;
}

void ElementwiseAdd(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  CNumMatrix left = Ramp(rows, 10), right = Ramp(rows, 10);
  for (auto _ : state) {
    // The sum stays in left, which grows by one ramp a round and remains far from overflow, so no
    // copy or reset is timed.
    left.Add(right);
    benchmark::DoNotOptimize(left.GetColumnPtr(0));
  }
  state.SetItemsProcessed(state.iterations() * rows * 10);
}

void ScaleByScalar(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  CNumMatrix matrix = Ramp(rows, 10);
  // A factor this near 1 lets one matrix be scaled over and over: a million rounds raise its
  // values by about 10.5 %, where doubling would overflow after roughly a thousand.
  CNumMatrix factor(1.0000001);
  for (auto _ : state) {
    matrix.Multiply(factor);
    benchmark::DoNotOptimize(matrix.GetColumnPtr(0));
  }
  state.SetItemsProcessed(state.iterations() * rows * 10);
}

void ScalarMinusMatrix(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  CNumMatrix operand = Ramp(rows, 10);
  for (auto _ : state) {
    // Subtract leaves the difference in result, so the scalar is made anew each round; a second
    // pass on the same result would time matrix minus matrix.
    CNumMatrix result(2.0);
    result.Subtract(operand);
    benchmark::DoNotOptimize(result.GetColumnPtr(0));
  }
  state.SetItemsProcessed(state.iterations() * rows * 10);
}

void MatrixProduct(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CNumMatrix left = Ramp(n, n), right = Ramp(n, n);
  for (auto _ : state) {
    // Multiply replaces its left side, hence the copy: n * n elements, little beside the n * n * n
    // multiply-adds counted below.
    CNumMatrix product(left);
    product.Multiply(right);
    benchmark::DoNotOptimize(product.GetColumnPtr(0));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(n) * n * n);
}

void StandardDeviation(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0));
  CNumMatrix matrix = Ramp(rows, 10), result;
  for (auto _ : state) {
    matrix.Statistic(result, 5);
    benchmark::DoNotOptimize(result.GetAt(0, 0));
  }
  state.SetItemsProcessed(state.iterations() * rows * 10);
}

void InverseAndDeterminant(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  CNumMatrix matrix = Ramp(n, n);
  // The rows of a bare ramp differ by constant steps, so its rank is at most 2 and from 3 x 3 on
  // it has no inverse.
  for (int i = 0; i < n; ++i) *matrix.GetElementPtr(i, i) += n;  // well conditioned
  for (auto _ : state) {
    CNumMatrix inverse(matrix);
    inverse.Invert();
    benchmark::DoNotOptimize(inverse.GetDeterminant(false));
  }
}

}  // namespace

BENCHMARK(ElementwiseAdd)->Arg(100000)->Arg(1000000);
BENCHMARK(ScaleByScalar)->Arg(100000)->Arg(1000000);
BENCHMARK(ScalarMinusMatrix)->Arg(100000)->Arg(1000000);
BENCHMARK(MatrixProduct)->Arg(100)->Arg(500);
BENCHMARK(StandardDeviation)->Arg(100000)->Arg(1000000);
BENCHMARK(InverseAndDeterminant)->Arg(50)->Arg(200);

BENCHMARK_MAIN();
