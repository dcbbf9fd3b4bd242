/*
 * Computes sizes, extremes, means, covariances, correlations and distances from column-major
 * matrices. Functions on a single vector mostly hand over to the matrix class, while the matrix
 * cases are worked out here by helpers that sum pairwise to limit rounding error. Correlation
 * builds on the covariance matrix and rescales it in place. Symmetric results are computed for one
 * triangle and mirrored.
 */
#include "library/functions/statistics_functions.h"

#include <cmath>
#include <vector>

#include "dsp/vec/pairwise_sum.h"

namespace {

// The values are the selector codes that Statistic takes, so they must not be renumbered.
enum EStatistic { kMinimum = 0, kMaximum = 1, kMean = 3, kStdDev = 5, kIndexOfMin = 6, kIndexOfMax = 7 };

// The statistic over every argument: the earliest argument wins a tie.
bool Extreme(int32_t argCount, const CNumMatrix* args, CNumMatrix& result, EStatistic kind) {
  if (!args[0].Statistic(result, kind)) return false;
  CNumMatrix candidate;
  for (int32_t k = 1; k < argCount; ++k) {
    if (!args[k].Statistic(candidate, kind)) return false;
    const double best = ScalarValue(result), value = ScalarValue(candidate);
    // The comparison is strict, so an equal later value does not replace the result. Every kind
    // other than kMinimum is compared as a maximum.
    if (kind == kMinimum ? value < best : value > best) result = std::move(candidate);
  }
  return true;
}

double ColumnMean(const CNumMatrix& x, int column) {
  return vec::PairwiseSum(x.GetColumnPtr(column), static_cast<size_t>(x.GetRows())) / x.GetRows();
}

// Sum over the rows of (x(i, j) - mean j)(x(i, k) - mean k) / (n - 1),
// symmetric by construction.
bool CovarianceMatrix(const CNumMatrix& x, const std::vector<double>& means, CNumMatrix& result) {
  const int n = x.GetRows(), m = x.GetColumns();
  if (!result.Allocate(m, m)) return false;
  for (int j = 0; j < m; ++j) {
    const double* a = x.GetColumnPtr(j);
    // Starting at k = j includes the variances on the diagonal and visits each pair once; one sum
    // written to both places makes the symmetry exact.
    for (int k = j; k < m; ++k) {
      const double* b = x.GetColumnPtr(k);
      const double ma = means[j], mb = means[k];
      const double sum = vec::PairwiseSum<double>(static_cast<size_t>(n), [a, b, ma, mb](size_t i) {
        return (a[i] - ma) * (b[i] - mb);
      });
      *result.GetElementPtr(j, k) = *result.GetElementPtr(k, j) = sum / (n - 1);
    }
  }
  return true;
}

// The strides let a point be a column (stride 1) or a row of a column-major matrix, whose
// neighbours lie one column length apart.
double Distance(const double* a, const double* b, int n, int strideA = 1, int strideB = 1) {
  return std::sqrt(vec::PairwiseSum<double>(static_cast<size_t>(n), [a, b, strideA, strideB](size_t i) {
    const double d = a[i * strideA] - b[i * strideB];
    return d * d;
  }));
}

// The symmetric matrix of distances between the count points of x (a point
// is a row when byRows, else a column).
bool DistanceMatrix(const CNumMatrix& x, bool byRows, CNumMatrix& result) {
  const int count = byRows ? x.GetRows() : x.GetColumns();
  const int dimension = byRows ? x.GetColumns() : x.GetRows();
  const int stride = byRows ? x.GetRows() : 1;
  auto point = [&](int p) { return byRows ? Elements(x) + p : x.GetColumnPtr(p); };
  // The fill supplies the zero diagonal, which the loops below skip. For a vector taken by rows
  // the dimension is 1 and the entries are absolute differences.
  if (!result.CreateFilled(0.0, count, count)) return false;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      *result.GetElementPtr(i, j) = *result.GetElementPtr(j, i) =
          Distance(point(i), point(j), dimension, stride, stride);
    }
  }
  return true;
}

}  // namespace

ZEQ_BUILTIN(BuiltinCols) { return result.CreateFilled(args[0].GetColumns(), 1, 1); }

ZEQ_BUILTIN(BuiltinRows) { return result.CreateFilled(args[0].GetRows(), 1, 1); }

ZEQ_BUILTIN(BuiltinMin) { return Extreme(argCount, args, result, kMinimum); }

ZEQ_BUILTIN(BuiltinMax) { return Extreme(argCount, args, result, kMaximum); }

ZEQ_BUILTIN(BuiltinIMin) { return args[0].Statistic(result, kIndexOfMin); }

ZEQ_BUILTIN(BuiltinIMax) { return args[0].Statistic(result, kIndexOfMax); }

ZEQ_BUILTIN(BuiltinStdDev) { return args[0].Statistic(result, kStdDev); }

ZEQ_BUILTIN(BuiltinAvr) {
  const CNumMatrix& x = args[0];
  if (argCount == 1) return x.Statistic(result, kMean);
  if (argCount != 2 || !x.IsMatrix() || !args[1].IsScalar()) return false;
  const int n = x.GetRows(), m = x.GetColumns();
  if (ScalarValue(args[1]) != 0.0) {  // row means; NaN counts as not 0
    if (!result.Allocate(n, 1)) return false;
    const double* values = Elements(x);
    for (int i = 0; i < n; ++i) {
      // Row i starts at element i and its next value lies n elements on: with 3 rows, row 1 is
      // read at 1, 4, 7.
      const double* row = values + i;
      const auto stride = static_cast<size_t>(n);
      Elements(result)[i] =
          vec::PairwiseSum<double>(static_cast<size_t>(m), [row, stride](size_t c) { return row[c * stride]; }) / m;
    }
    return true;
  }
  if (!result.Allocate(m, 1)) return false;
  for (int c = 0; c < m; ++c) Elements(result)[c] = ColumnMean(x, c);
  return true;
}

ZEQ_BUILTIN(BuiltinVar) {
  const CNumMatrix& x = args[0];
  if (x.IsVector()) {
    if (argCount == 1) return x.Statistic(result, 4);
    // The vector is copied first because the method combines the result's own contents with its
    // argument. The 0 selects covariance, where BuiltinCorr passes 1.
    return result.Copy(x) && result.CovarianceOrCorrelation(args[1], 0);
  }
  if (!x.IsMatrix()) return false;
  const int m = x.GetColumns();
  std::vector<double> means(m);
  if (argCount == 1) {
    for (int c = 0; c < m; ++c) means[c] = ColumnMean(x, c);
  } else if (args[1].IsScalar()) {
    // A scalar replaces the mean of every column, and a vector needs one entry per column. The
    // divisor stays n - 1 although the means are given.
    means.assign(m, ScalarValue(args[1]));
  } else if (args[1].IsVector() && args[1].GetRows() == m) {
    means.assign(Elements(args[1]), Elements(args[1]) + m);
  } else {
    return false;
  }
  return CovarianceMatrix(x, means, result);
}

ZEQ_BUILTIN(BuiltinCorr) {
  const CNumMatrix& x = args[0];
  if (x.IsVector()) return argCount == 2 && result.Copy(x) && result.CovarianceOrCorrelation(args[1], 1);
  if (!x.IsMatrix()) return false;
  const int m = x.GetColumns();
  std::vector<double> means(m);
  for (int c = 0; c < m; ++c) means[c] = ColumnMean(x, c);
  if (!CovarianceMatrix(x, means, result)) return false;
  for (int j = 0; j < m; ++j) {
    for (int k = j + 1; k < m; ++k) {
      // The diagonal must still hold the variances while this loop runs, so the ones are written
      // afterwards. Variances 4 and 9 with covariance 3 give 3 / 6 = 0.5; a constant column has
      // variance 0 and gets correlation 0 with the others.
      const double variances = result.GetAt(j, j) * result.GetAt(k, k);
      *result.GetElementPtr(j, k) = *result.GetElementPtr(k, j) =
          variances > 0.0 ? result.GetAt(j, k) / std::sqrt(variances) : 0.0;
    }
  }
  for (int j = 0; j < m; ++j) *result.GetElementPtr(j, j) = 1.0;
  return true;
}

ZEQ_BUILTIN(BuiltinCorrFun) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) return false;
  const int n = x.GetRows();
  // Index of the first argument not yet used. A vector in second place is the other signal and
  // moves it on; otherwise the function correlates x with itself and that argument is the lag
  // count.
  int32_t next = 1;
  const double* y = Elements(x);
  if (argCount > 1 && args[1].IsVector()) {
    if (args[1].GetRows() != n) return false;
    y = Elements(args[1]);
    next = 2;
  }
  int32_t lags = n / 2;
  if (next < argCount) {
    if (!args[next].IsScalar()) return false;
    // At most n lags, so that the last one, k = n - 1, still has a product to sum.
    if (!ReadCount(ScalarValue(args[next]), lags) || lags < 1 || lags > n) return false;
  }
  int32_t normalisation = 0;
  if (next + 1 < argCount) {
    if (!args[next + 1].IsScalar()) return false;
    normalisation = TruncatedOption(ScalarValue(args[next + 1]));
    if (normalisation < 0 || normalisation > 2) return false;
  }
  // Arguments left over after the normalisation make the call fail.
  if (next + 2 < argCount || !result.Allocate(lags, 1)) return false;
  const double* a = Elements(x);
  double* out = Elements(result);
  for (int k = 0; k < lags; ++k) {
    // The second signal is the one shifted forward, and the overlap shrinks with k. For 1, 2, 3
    // with itself, lag 1 gives 1 * 2 + 2 * 3 = 8; mode 1 divides by the overlap 2, mode 2 by the
    // full length 3.
    double sum = vec::PairwiseSum<double>(static_cast<size_t>(n - k), [a, y, k](size_t i) { return a[i] * y[i + k]; });
    if (normalisation == 1) sum /= n - k;
    if (normalisation == 2) sum /= n;
    out[k] = sum;
  }
  return true;
}

ZEQ_BUILTIN(BuiltinDist) {
  const CNumMatrix& a = args[0];
  // Without a second argument the rows are the points, so n rows give an n by n matrix.
  if (argCount == 1) return (a.IsVector() || a.IsMatrix()) && DistanceMatrix(a, true, result);
  const CNumMatrix& b = args[1];
  if (a.IsScalar() && b.IsScalar()) return result.CreateFilled(std::fabs(ScalarValue(a) - ScalarValue(b)), 1, 1);
  if (a.IsVector() && b.IsVector()) {
    return a.GetRows() == b.GetRows() && result.CreateFilled(Distance(Elements(a), Elements(b), a.GetRows()), 1, 1);
  }
  if (a.IsVector() && b.IsScalar()) {
    const double centre = ScalarValue(b);
    return MapElements(args[0], result, [centre](double v) { return std::fabs(v - centre); });
  }
  if (!a.IsMatrix()) return false;
  if (b.IsVector() && b.GetRows() == a.GetColumns()) {
    const int n = a.GetRows();
    if (!result.Allocate(n, 1)) return false;
    // Row i of the matrix is read with stride n against the contiguous vector, giving one distance
    // per row.
    for (int i = 0; i < n; ++i) Elements(result)[i] = Distance(Elements(a) + i, Elements(b), a.GetColumns(), n, 1);
    return true;
  }
  // A nonzero scalar beside a matrix is a switch, not a point: it compares the columns with one
  // another. A scalar 0 fails.
  return b.IsScalar() && ScalarValue(b) != 0.0 && DistanceMatrix(a, false, result);
}
