/*
 * Computes determinants, inverses and transposes. A 2 x 2 matrix is solved directly by formula,
 * while larger ones go to the linear algebra routines through arrays of column pointers into a
 * working copy. Results reach this matrix only after success, so a failed Invert leaves it as it
 * was, whereas a failed ToDeterminant empties it.
 */
#include <cfloat>
#include <cmath>
#include <vector>

#include "dsp/numeric/linear_algebra.h"
#include "shell/values/num_matrix.h"

namespace {

// IsMatrix() is false for scalars and vectors, so a 1 x 1 value does not count as square and
// Invert has to treat it separately.
bool IsSquare(const CNumMatrix& matrix) {
  return matrix.IsMatrix() && matrix.GetRows() == matrix.GetColumns();
}

// The pointers refer to the matrix's own storage, so it must outlive them and must not be
// reallocated meanwhile.
std::vector<double*> ColumnPointers(CNumMatrix& matrix) {
  std::vector<double*> columns(matrix.GetColumns());
  for (int c = 0; c < matrix.GetColumns(); ++c) columns[c] = matrix.GetColumnPtr(c);
  return columns;
}

}  // namespace

bool CNumMatrix::Determinant(double* determinant, bool nonZeroPivotsOnly) const {
  if (!determinant || !IsSquare(*this)) return false;
  if (m_nRows == 2) {
    *determinant = GetAt(0, 0) * GetAt(1, 1) - GetAt(1, 0) * GetAt(0, 1);
    return true;
  }
  CNumMatrix work(*this);
  std::vector<double*> columns = ColumnPointers(work);
  return MatrixDeterminant(columns.data(), m_nRows, determinant, nonZeroPivotsOnly);
}

double CNumMatrix::GetDeterminant(bool nonZeroPivotsOnly) const {
  double determinant = 0.0;
  // A result of 0.0 can mean a zero determinant or a failure; call Determinant to tell them apart.
  return Determinant(&determinant, nonZeroPivotsOnly) ? determinant : 0.0;
}

bool CNumMatrix::ToDeterminant() {
  double determinant = 0.0;
  if (Determinant(&determinant, true)) return CreateFilled(determinant, 1, 1);
  Free();
  return false;
}

bool CNumMatrix::Invert() {
  if (IsScalar()) {
    if (m_dValue == 0.0) return false;
    m_dValue = 1.0 / m_dValue;
    return true;
  }
  return IsSquare(*this) && InvertSquare();
}

// A singular matrix is refused, also when rounding leaves a determinant that
// is not exactly zero but carries no information: its inverse would be made
// of huge meaningless numbers.
bool CNumMatrix::InvertSquare() {
  if (!IsSquare(*this)) return false;
  if (m_nRows == 2) {
    double a = GetAt(0, 0), b = GetAt(0, 1), c = GetAt(1, 0), d = GetAt(1, 1);
    double determinant = a * d - c * b;
    // The limit scales with the two products, so it suits small and large elements alike. For
    // {0.1, 0.2, 0.3, 0.6} both products are about 0.06, and the limit of about 1.1e-16 exceeds
    // the rounding residue. The negated test also refuses NaN.
    if (!(std::fabs(determinant) > 4 * DBL_EPSILON * (std::fabs(a * d) + std::fabs(c * b)))) return false;
    *GetElementPtr(0, 0) = d / determinant;
    *GetElementPtr(0, 1) = -b / determinant;
    *GetElementPtr(1, 0) = -c / determinant;
    *GetElementPtr(1, 1) = a / determinant;
    return true;
  }
  CNumMatrix work(*this);
  CNumMatrix inverse(m_nRows, m_nColumns);
  if (!inverse.IsValid()) return false;
  std::vector<double*> columns = ColumnPointers(work);
  std::vector<double*> result = ColumnPointers(inverse);
  if (!MatrixInverse(columns.data(), m_nRows, result.data())) return false;
  *this = std::move(inverse);
  return true;
}

bool CNumMatrix::Transpose() {
  // Vectors and scalars stay as they are and count as success; an empty matrix fails.
  if (!IsMatrix()) return IsValid();
  CNumMatrix transposed;
  if (!transposed.Allocate(m_nColumns, m_nRows)) return false;
  double* target = transposed.m_data.Data();
  const double* source = m_data.Data();
  for (int c = 0; c < m_nColumns; ++c) {
    // Element (r, c) moves to (c, r) in a matrix with m_nColumns rows. In a 2 x 3 source, (0, 1)
    // goes from offset 2 to offset 1.
    for (int r = 0; r < m_nRows; ++r) target[c + static_cast<size_t>(r) * m_nColumns] = source[r];
    source += m_nRows;
  }
  *this = std::move(transposed);
  return true;
}
