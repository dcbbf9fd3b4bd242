/*
 * Normalises a data matrix and takes cross products, principal component scores or a singular
 * value decomposition of it, as the mode asks. BuiltinSVD checks the arguments, normalises the
 * data in place where asked, then returns the matrix itself or passes it to the helpers. The
 * decomposition copies between the column storage of CNumMatrix and the row pointers that
 * SvdDecompose works on. Further results leave through the later arguments, at positions that
 * depend on the mode.
 */
#include "library/functions/svd_functions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/numeric/linear_algebra.h"

namespace {

constexpr int kSweepLimit = 500;

double SvdColumnMean(const CNumMatrix& x, int c) {
  double sum = 0.0;
  for (int r = 0; r < x.GetRows(); ++r) sum += x.GetAt(r, c);
  return sum / x.GetRows();
}

// Kinds: 1 grand mean removed, 2 column means removed, 3 columns standardised
// to mean 0 and length 1, 4 double centring.
bool NormaliseForSvd(CNumMatrix& x, int kind) {
  const int m = x.GetRows(), n = x.GetColumns();
  double* p = Elements(x);
  double grand = 0.0;
  for (int j = 0; j < m * n; ++j) grand += p[j];
  grand /= static_cast<double>(m) * n;
  // All means are taken before the loop below overwrites x; kind 4 needs row means of the original
  // values in each column.
  std::vector<double> columnMeans(n), rowMeans(m, 0.0);
  for (int c = 0; c < n; ++c) columnMeans[c] = SvdColumnMean(x, c);
  for (int c = 0; c < n; ++c) {
    for (int r = 0; r < m; ++r) rowMeans[r] += x.GetAt(r, c) / n;
  }
  for (int c = 0; c < n; ++c) {
    double* column = x.GetColumnPtr(c);
    double norm = 0.0;
    if (kind == 3) {
      for (int r = 0; r < m; ++r) norm += (column[r] - columnMeans[c]) * (column[r] - columnMeans[c]);
      // The column's length, without a division by m - 1. Column (1, 4) has deviations -1.5 and
      // 1.5 and length sqrt(4.5), giving -0.707 and 0.707.
      norm = std::sqrt(norm);
      // Written as a negation so that a NaN is refused along with a constant column. Earlier
      // columns are already changed by then.
      if (!(norm > 0.0)) return false;
    }
    for (int r = 0; r < m; ++r) {
      switch (kind) {
        case 1: column[r] -= grand; break;
        case 2: column[r] -= columnMeans[c]; break;
        case 3: column[r] = (column[r] - columnMeans[c]) / norm; break;
        // For rows (1, 2, 3) and (4, 5, 7) the first element becomes 1 + 11/3 - 2.5 - 2 = 1/6.
        case 4: column[r] += grand - columnMeans[c] - rowMeans[r]; break;
        default: return false;
      }
    }
  }
  return true;
}

// X^T X.
CNumMatrix CrossProductMatrix(const CNumMatrix& x) {
  const int m = x.GetRows(), n = x.GetColumns();
  CNumMatrix c(n, n);
  for (int a = 0; a < n; ++a) {
    // Sums one triangle and writes each value to both places, which makes the result exactly
    // symmetric.
    for (int b = a; b < n; ++b) {
      double sum = 0.0;
      for (int r = 0; r < m; ++r) sum += x.GetColumnPtr(a)[r] * x.GetColumnPtr(b)[r];
      *c.GetElementPtr(a, b) = *c.GetElementPtr(b, a) = sum;
    }
  }
  return c;
}

// a (m x k) times b (k x n).
CNumMatrix Product(const CNumMatrix& a, const CNumMatrix& b) {
  const int m = a.GetRows(), k = a.GetColumns(), n = b.GetColumns();
  // Relies on a new matrix starting at zero, because the loop adds into it.
  CNumMatrix p(m, n);
  for (int c = 0; c < n; ++c) {
    for (int j = 0; j < k; ++j) {
      const double f = b.GetAt(j, c);
      for (int r = 0; r < m; ++r) *p.GetElementPtr(r, c) += a.GetAt(r, j) * f;
    }
  }
  return p;
}

}  // namespace

bool SingularValueDecomposition(const CNumMatrix& a, CNumMatrix& u, CNumMatrix& s, CNumMatrix& v) {
  const int m = a.GetRows(), n = a.GetColumns(), nu = std::min(m, n);
  std::vector<std::vector<double>> rows(m, std::vector<double>(n)), uRows(m, std::vector<double>(nu)),
      vRows(n, std::vector<double>(n));
  std::vector<double*> aLines(m), uLines(m), vLines(n);
  for (int r = 0; r < m; ++r) {
    for (int c = 0; c < n; ++c) rows[r][c] = a.GetAt(r, c);
    aLines[r] = rows[r].data();
    uLines[r] = uRows[r].data();
  }
  for (int r = 0; r < n; ++r) vLines[r] = vRows[r].data();
  // The first size always comes to n, as min(m + 1, n) cannot exceed it.
  std::vector<double> values(std::max(std::min(m + 1, n), n), 0.0), e(n), work(m);
  // On failure the function returns before u, s and v are touched.
  if (!SvdDecompose(aLines.data(), m, n, nu, values.data(), e.data(), uLines.data(), vLines.data(), work.data(),
                    kSweepLimit)) {
    return false;
  }
  u.CreateFilled(0.0, m, n);
  s.Allocate(n, 1);
  v.Allocate(n, n);
  for (int c = 0; c < n; ++c) {
    // With 2 rows and 3 columns nu is 2, so the third value and the third column of U stay zero
    // while V is still copied whole.
    Elements(s)[c] = c < nu ? values[c] : 0.0;
    for (int r = 0; r < m && c < nu; ++r) *u.GetElementPtr(r, c) = uRows[r][c];
    for (int r = 0; r < n; ++r) *v.GetElementPtr(r, c) = vRows[r][c];
  }
  return true;
}

ZEQ_BUILTIN(BuiltinSVD) {
  if (!args[0].IsScalar()) return false;
  const int mode = TruncatedOption(ScalarValue(args[0]));
  if (mode < 0 || mode > 4 || argCount < 2) return false;
  CNumMatrix& x = args[1];
  CNumMatrix u, s, v;
  // Returns before the normalisation, because the third argument receives the singular values here
  // instead of choosing a kind.
  if (mode == 4) {
    if (!x.IsMatrix() || x.GetColumns() != x.GetRows() || !SingularValueDecomposition(x, u, s, v)) return false;
    HandBack(args[2], std::move(s));
    if (argCount > 3) HandBack(args[3], std::move(v));
    return result.CreateFilled(0.0, 1, 1);
  }
  if (!x.IsMatrix()) return false;
  // A third argument that is not a scalar is ignored, and a kind of 0 or below leaves the data as
  // they are.
  if (argCount > 2 && args[2].IsScalar()) {
    const int kind = TruncatedOption(ScalarValue(args[2]));
    if (kind > 0 && !NormaliseForSvd(x, kind)) return false;
  }
  switch (mode) {
    case 0:
      result = std::move(x);
      return true;
    case 1:
      result = CrossProductMatrix(x);
      return true;
    case 2: {
      if (!SingularValueDecomposition(x, u, s, v)) return false;
      // A copy, since u itself may be handed back below. Scaling column c by s[c] gives U diag(s),
      // which equals X V.
      result = u;
      for (int c = 0; c < result.GetColumns(); ++c) {
        for (int r = 0; r < result.GetRows(); ++r) *result.GetElementPtr(r, c) *= Elements(s)[c];
      }
      if (argCount > 3) HandBack(args[3], std::move(u));
      if (argCount > 4) HandBack(args[4], std::move(s));
      if (argCount > 5) HandBack(args[5], std::move(v));
      return true;
    }
    default: {
      // The singular values of X^T X are the squares of those of X, and its V serves X as well.
      if (!SingularValueDecomposition(CrossProductMatrix(x), u, s, v)) return false;
      // Must come before v is moved out into the fifth argument.
      result = Product(x, v);
      if (argCount > 3) HandBack(args[3], std::move(s));
      if (argCount > 4) HandBack(args[4], std::move(v));
      return true;
    }
  }
}
