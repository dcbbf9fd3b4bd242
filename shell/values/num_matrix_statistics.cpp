/*
 * Reduces a matrix to one number, or two equally long vectors to their covariance or correlation.
 * Sums go through pairwise summation, which keeps rounding error lower than adding from left to
 * right. Results are stored last, after the inputs have been read, so a refused request changes
 * nothing.
 */
#include <cmath>

#include "dsp/vec/pairwise_sum.h"
#include "shell/values/num_matrix.h"

namespace {

double Sum(const double* x, int n) { return vec::PairwiseSum(x, static_cast<size_t>(n)); }

double Mean(const double* x, int n) { return Sum(x, n) / n; }

// The sum of term(i) over i from 0 to n - 1.
template <typename Term>
double SumOf(int n, const Term& term) {
  // Terms are computed as they are summed, so no temporary array is needed.
  return vec::PairwiseSum<double>(static_cast<size_t>(n), term);
}

// Index of the first element that wins against every later one.
template <typename Better>
int FirstBest(const double* x, int n, Better better) {
  // Starting from element 0 requires n >= 1. With a strict comparison a tie keeps the earlier
  // index.
  int best = 0;
  for (int i = 1; i < n; ++i) {
    if (better(x[i], x[best])) best = i;
  }
  return best;
}

}  // namespace

bool CNumMatrix::Statistic(CNumMatrix& result, int kind) const {
  // Kinds are 0 minimum, 1 maximum, 2 sum, 3 mean, 4 variance, 5 standard deviation, and 6 and 7
  // the zero-based positions of minimum and maximum.
  if (!IsValid() || kind < 0 || kind > 7) return false;
  const double* x = Data();
  int n = GetElementCount();
  // A single element has no spread and sits at index 0, so kinds 4 to 7 give 0. This also avoids
  // dividing by n - 1 = 0 below.
  if (n == 1) return result.CreateFilled(kind <= 3 ? x[0] : 0.0, 1, 1);

  auto less = [](double a, double b) { return a < b; };
  auto greater = [](double a, double b) { return a > b; };
  double value = 0.0;
  switch (kind) {
    case 0: value = x[FirstBest(x, n, less)]; break;
    case 1: value = x[FirstBest(x, n, greater)]; break;
    case 2: value = Sum(x, n); break;
    case 3: value = Mean(x, n); break;
    case 6: value = FirstBest(x, n, less); break;
    case 7: value = FirstBest(x, n, greater); break;
    default: {
      const double mean = Mean(x, n);
      // Sample variance: 3, 1, 1, 7 have mean 3 and squared deviations 0 + 4 + 4 + 16 = 24, and 24
      // / 3 = 8.
      value = SumOf(n, [x, mean](size_t i) { return (x[i] - mean) * (x[i] - mean); }) / (n - 1);
      if (kind == 5) value = value > 0.0 ? std::sqrt(value) : 0.0;
    }
  }
  return result.CreateFilled(value, 1, 1);
}

bool CNumMatrix::CovarianceOrCorrelation(const CNumMatrix& other, int kind) {
  // A vector has at least two elements, so n - 1 cannot be zero.
  if (!IsVector() || !other.IsVector() || !IsSameSize(other) || (kind != 0 && kind != 1)) return false;
  int n = m_nRows;
  const double* x = m_data.Data();
  const double* y = other.GetColumnPtr(0);
  const double mx = Mean(x, n);
  const double my = Mean(y, n);
  const double sxy = SumOf(n, [x, y, mx, my](size_t i) { return (x[i] - mx) * (y[i] - my); }) / (n - 1);
  if (kind == 0) return CreateFilled(sxy, 1, 1);
  const double sxx = SumOf(n, [x, mx](size_t i) { return (x[i] - mx) * (x[i] - mx); }) / (n - 1);
  const double syy = SumOf(n, [y, my](size_t i) { return (y[i] - my) * (y[i] - my); }) / (n - 1);
  // A constant vector has no variance and would make the correlation divide by zero.
  if (!(sxx > 0.0 && syy > 0.0)) return false;
  return CreateFilled(sxy / std::sqrt(sxx * syy), 1, 1);
}
