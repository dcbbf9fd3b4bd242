/*
 * Measures, inverts and repairs small square matrices in place or on copies. Sizes 1 and 2 are
 * handled by direct formulas, while larger ones go to the linear algebra routines on per-thread
 * scratch copies. RegulariseCovariance ties the two operations together: it judges with
 * SquareDeterminant and, while the result is too small, alternates diagonal additions with
 * InvertSquare on the caller's matrix.
 */
#include "dsp/statistics/covariance_regularisation.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "dsp/numeric/linear_algebra.h"
#include "platform/sync/thread_owned.h"

namespace {

// The matrix and its column pointers copied into the buffers, which are
// kept per thread by the callers so that a steady caller allocates nothing.
double** CopyWithColumns(const double* matrix, int d, std::vector<double>& work, std::vector<double*>& columns) {
  work.assign(matrix, matrix + static_cast<size_t>(d) * d);
  columns.resize(static_cast<size_t>(d));
  // Rebuilt on each call, after assign, because assign may move the buffer and leave older
  // pointers dangling.
  for (int c = 0; c < d; ++c) columns[static_cast<size_t>(c)] = work.data() + static_cast<size_t>(c) * d;
  return columns.data();
}

void AddToDiagonal(double* matrix, int d, double value) {
  for (int c = 0; c < d; ++c) matrix[static_cast<size_t>(c) * d + c] += value;
}

}  // namespace

double SquareDeterminant(const double* matrix, int d) {
  if (d == 1) return matrix[0];
  if (d == 2) return matrix[0] * matrix[3] - matrix[1] * matrix[2];
  struct SScratch {
    std::vector<double> work;
    std::vector<double*> columns;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [work, columns] = platform::ThreadOwned(t_pScratch);
  double determinant = 0.0;
  return MatrixDeterminant(CopyWithColumns(matrix, d, work, columns), d, &determinant, false) ? determinant : 0.0;
}

bool InvertSquare(double* matrix, int d) {
  if (d == 1) {
    if (matrix[0] == 0.0) return false;
    matrix[0] = 1.0 / matrix[0];
    return true;
  }
  if (d == 2) {
    const double a = matrix[0], c = matrix[1], b = matrix[2], e = matrix[3];
    const double determinant = a * e - c * b;
    // Written as a negated comparison so that a NaN determinant fails too. The bound scales with
    // the products: for {1, 1, 1, 1} it is 8 epsilon against a determinant of 0.
    if (!(std::fabs(determinant) > 4 * DBL_EPSILON * (std::fabs(a * e) + std::fabs(c * b)))) return false;
    matrix[0] = e / determinant;
    matrix[1] = -c / determinant;
    matrix[2] = -b / determinant;
    matrix[3] = a / determinant;
    return true;
  }
  struct SScratch {
    std::vector<double> work, inverse;
    std::vector<double*> columns, result;
  };
  thread_local SScratch* t_pScratch = nullptr;
  auto& [work, inverse, columns, result] = platform::ThreadOwned(t_pScratch);
  double** pColumns = CopyWithColumns(matrix, d, work, columns);
  if (!MatrixInverse(pColumns, d, CopyWithColumns(matrix, d, inverse, result))) return false;
  // Only reached on success, which is what keeps the caller's matrix intact when the inversion
  // fails.
  std::copy(inverse.begin(), inverse.end(), matrix);
  return true;
}

bool RegulariseCovariance(double* matrix, int d, bool nonFiniteEnds) {
  double determinant = SquareDeterminant(matrix, d);
  // The negated form lets NaN and +infinity through as good; the other form demands a finite
  // value.
  if (nonFiniteEnds ? !(determinant <= DBL_MIN) : std::isfinite(determinant) && determinant > DBL_MIN) return true;
  const size_t count = static_cast<size_t>(d) * d;
  for (double alpha = 0.1; alpha < 1.0;) {
    // For the 1 x 1 matrix 0 the first pass gives 0.01, inverse 100, scaled 90, shifted 90.1,
    // inverse about 0.0111, which passes.
    AddToDiagonal(matrix, d, 0.01);
    InvertSquare(matrix, d);
    for (size_t j = 0; j < count; ++j) matrix[j] *= 1.0 - alpha;
    AddToDiagonal(matrix, d, alpha);
    InvertSquare(matrix, d);
    determinant = SquareDeterminant(matrix, d);
    if (nonFiniteEnds && !std::isfinite(determinant)) return false;
    alpha += 0.01;
    // Without nonFiniteEnds the last pass is not judged.
    const bool judged = nonFiniteEnds || alpha < 1.0;
    if (judged && std::isfinite(determinant) && determinant > DBL_MIN) return true;
  }
  // On failure the matrix holds the result of the passes, not the input.
  return false;
}
