// Stand-in to be replaced by the DSP library's LU routines: plain Gaussian
// elimination with partial pivoting, enough for the matrix code to link and
// be tested against.
#include "dsp/linear_algebra.h"

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Reduces the n x n matrix a (a[j][i] is row i of column j) to upper
// triangular form, carrying the n x m right-hand side b along. Returns false
// for a pivot lost in rounding; sign gets the permutation's sign.
bool Eliminate(double** a, int n, std::vector<std::vector<double>>& b, double* sign) {
  double scale = 0.0;
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) scale = std::fmax(scale, std::fabs(a[j][i]));
  }
  double tiny = scale * n * DBL_EPSILON;
  *sign = 1.0;
  for (int k = 0; k < n; ++k) {
    int pivot = k;
    for (int i = k + 1; i < n; ++i) {
      if (std::fabs(a[k][i]) > std::fabs(a[k][pivot])) pivot = i;
    }
    if (!(std::fabs(a[k][pivot]) > tiny)) return false;
    if (pivot != k) {
      *sign = -*sign;
      for (int j = 0; j < n; ++j) std::swap(a[j][k], a[j][pivot]);
      for (auto& column : b) std::swap(column[k], column[pivot]);
    }
    for (int i = k + 1; i < n; ++i) {
      double factor = a[k][i] / a[k][k];
      for (int j = k; j < n; ++j) a[j][i] -= factor * a[j][k];
      for (auto& column : b) column[i] -= factor * column[k];
    }
  }
  return true;
}

}  // namespace

bool MatrixDeterminant(double** columns, int n, double* determinant, bool nonZeroPivotsOnly) {
  std::vector<std::vector<double>> none;
  double sign = 1.0;
  if (n < 1 || !Eliminate(columns, n, none, &sign)) return false;
  double product = sign;
  for (int k = 0; k < n; ++k) {
    if (!nonZeroPivotsOnly || columns[k][k] != 0.0) product *= columns[k][k];
  }
  *determinant = product;
  return true;
}

bool MatrixInverse(double** columns, int n, double** result) {
  std::vector<std::vector<double>> identity(n, std::vector<double>(n, 0.0));
  for (int j = 0; j < n; ++j) identity[j][j] = 1.0;
  double sign = 1.0;
  if (n < 1 || !Eliminate(columns, n, identity, &sign)) return false;
  for (int j = 0; j < n; ++j) {
    std::vector<double>& x = identity[j];
    for (int i = n - 1; i >= 0; --i) {
      double sum = x[i];
      for (int k = i + 1; k < n; ++k) sum -= columns[k][i] * x[k];
      x[i] = sum / columns[i][i];
    }
    for (int i = 0; i < n; ++i) result[j][i] = x[i];
  }
  return true;
}
