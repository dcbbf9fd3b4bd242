#include "dsp/numeric/linear_algebra.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/sync/thread_owned.h"

bool LuDecompose(double** lines, int n, int* permutation, double* scale, double* sign, bool strict) {
  *sign = 1.0;
  for (int i = 0; i < n; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) {
      const double magnitude = std::fabs(lines[i][j]);
      if (magnitude > big) big = magnitude;
    }
    if (big < kLuTinyBound) {
      if (strict) return false;
      big = kLuTinyBound;
    }
    scale[i] = 1.0 / big;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = lines[i][j];
      for (int k = 0; k < i; ++k) sum -= lines[i][k] * lines[k][j];
      lines[i][j] = sum;
    }
    // The last of equal weights wins, so an all-zero column picks the last line.
    double best = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double sum = lines[i][j];
      for (int k = 0; k < j; ++k) sum -= lines[i][k] * lines[k][j];
      lines[i][j] = sum;
      const double weight = scale[i] * std::fabs(sum);
      if (weight >= best) {
        best = weight;
        pivot = i;
      }
    }
    if (pivot != j) {
      std::swap_ranges(lines[pivot], lines[pivot] + n, lines[j]);
      *sign = -*sign;
      std::swap(scale[pivot], scale[j]);
    }
    permutation[j] = pivot;
    if (std::fabs(lines[j][j]) < kLuTinyBound) {
      if (strict) return false;
      lines[j][j] = lines[j][j] < 0.0 ? -kLuTinyBound : kLuTinyBound;
    }
    if (j != n - 1) {
      const double factor = 1.0 / lines[j][j];
      for (int i = j + 1; i < n; ++i) lines[i][j] *= factor;
    }
  }
  return true;
}

void LuSolve(double* const* lines, int n, const int* permutation, double* b) {
  // Leading zeros of the permuted right-hand side contribute nothing.
  int first = -1;
  for (int i = 0; i < n; ++i) {
    const int q = permutation[i];
    double sum = b[q];
    b[q] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= lines[i][j] * b[j];
    } else if (sum != 0.0) {  // true for NaN as well
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= lines[i][j] * b[j];
    b[i] = sum / lines[i][i];
  }
}

bool MatrixDeterminant(double** columns, int n, double* determinant, bool nonZeroPivotsOnly) {
  // Kept per thread, so that a caller inverting in every step allocates nothing.
  struct SScratch {
    std::vector<int> permutation;
    std::vector<double> scale;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [permutation, scale] = platform::ThreadOwned(t_pScratch);
  permutation.assign(static_cast<size_t>(std::max(n, 0)), 0);
  scale.assign(static_cast<size_t>(std::max(n, 0)), 0.0);
  // On failure the determinant keeps the sign reached so far.
  if (!LuDecompose(columns, n, permutation.data(), scale.data(), determinant, true)) return false;
  for (int i = n - 1; i >= 0; --i) {
    if (!nonZeroPivotsOnly || columns[i][i] != 0.0) *determinant *= columns[i][i];
  }
  return true;
}

bool MatrixInverse(double** columns, int n, double** result) {
  if (n < 1) return true;
  struct SScratch {
    std::vector<int> permutation;
    std::vector<double> column;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [permutation, column] = platform::ThreadOwned(t_pScratch);
  permutation.assign(static_cast<size_t>(n), 0);
  column.assign(static_cast<size_t>(n), 0.0);
  double sign = 1.0;
  // A lenient decomposition would turn a zero pivot into a huge inverse, and
  // so would a pivot that is only rounding noise: measured against its line's
  // largest element (the implicit scale), it must stand clear of the epsilon.
  if (!LuDecompose(columns, n, permutation.data(), column.data(), &sign, true)) return false;
  const double noise = n * std::numeric_limits<double>::epsilon();
  for (int j = 0; j < n; ++j)
    if (column[j] * std::fabs(columns[j][j]) <= noise) return false;
  for (int j = 0; j < n; ++j) {
    std::fill(column.begin(), column.end(), 0.0);
    column[j] = 1.0;
    LuSolve(columns, n, permutation.data(), column.data());
    for (int i = 0; i < n; ++i) result[i][j] = column[i];
  }
  return true;
}
