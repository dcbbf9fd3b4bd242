// Singular value decomposition by Householder bidiagonalisation and implicit
// shift QR sweeps (Golub, Kahan, Reinsch), in the arrangement of LINPACK.

#include <algorithm>
#include <cmath>

#include "dsp/numeric/linear_algebra.h"

namespace {

// Plane rotation of two columns: x = cs x + sn y, y = -sn x + cs y.
void RotateColumns(double** matrix, int rows, int x, int y, double cs, double sn) {
  for (int i = 0; i < rows; ++i) {
    const double t = cs * matrix[i][x] + sn * matrix[i][y];
    matrix[i][y] = -sn * matrix[i][x] + cs * matrix[i][y];
    matrix[i][x] = t;
  }
}

void SwapColumns(double** matrix, int rows, int x, int y) {
  for (int i = 0; i < rows; ++i) std::swap(matrix[i][x], matrix[i][y]);
}

void MakeUnitColumn(double** matrix, int rows, int column) {
  for (int i = 0; i < rows; ++i) matrix[i][column] = 0.0;
  matrix[column][column] = 1.0;
}

// Reduces a to upper bidiagonal form, diagonal in s and superdiagonal in e, by reflections
// alternating between column k (k < nct) and row k (k < nrt). Each reflection vector is built in a
// or e and copied to column k of u or v, where GenerateU and GenerateV pick it up.
void Bidiagonalise(double** a, int m, int n, int nct, int nrt, double* s, double* e, double** u, double** v,
                   double* work) {
  for (int k = 0; k < std::max(nct, nrt); ++k) {
    if (k < nct) {
      s[k] = 0.0;
      for (int i = k; i < m; ++i) s[k] = std::hypot(s[k], a[i][k]);
      if (s[k] != 0.0) {
        // Taking the sign of a[k][k] makes the scaled pivot non-negative, so after adding 1 it can
        // be divided by without cancellation or a zero. Column (3, 4) gives s = 5 and the vector
        // (1.6, 0.8); applied to that column, t = -5 and the result is (-5, 0), hence the negated
        // s[k] below.
        if (a[k][k] < 0.0) s[k] = -s[k];
        for (int i = k; i < m; ++i) a[i][k] /= s[k];
        a[k][k] += 1.0;
      }
      s[k] = -s[k];
    }
    for (int j = k + 1; j < n; ++j) {
      if (k < nct && s[k] != 0.0) {
        double t = 0.0;
        for (int i = k; i < m; ++i) t += a[i][k] * a[i][j];
        t = -t / a[k][k];
        for (int i = k; i < m; ++i) a[i][j] += t * a[i][k];
      }
      e[j] = a[k][j];
    }
    if (k < nct) {
      for (int i = k; i < m; ++i) u[i][k] = a[i][k];
    }
    if (k < nrt) {
      e[k] = 0.0;
      for (int i = k + 1; i < n; ++i) e[k] = std::hypot(e[k], e[i]);
      if (e[k] != 0.0) {
        if (e[k + 1] < 0.0) e[k] = -e[k];
        for (int i = k + 1; i < n; ++i) e[i] /= e[k];
        e[k + 1] += 1.0;
      }
      e[k] = -e[k];
      if (k + 1 < m && e[k] != 0.0) {
        for (int i = k + 1; i < m; ++i) work[i] = 0.0;
        for (int j = k + 1; j < n; ++j) {
          for (int i = k + 1; i < m; ++i) work[i] += e[j] * a[i][j];
        }
        for (int j = k + 1; j < n; ++j) {
          const double t = -e[j] / e[k + 1];
          for (int i = k + 1; i < m; ++i) a[i][j] += t * work[i];
        }
      }
      for (int i = k + 1; i < n; ++i) v[i][k] = e[i];
    }
  }
}

void GenerateU(int m, int nu, int nct, const double* s, double** u) {
  for (int j = nct; j < nu; ++j) MakeUnitColumn(u, m, j);
  // Backwards, so that reflection k touches only columns k and up, whose own vectors are already
  // used. s must still hold the values from Bidiagonalise: zero marks a skipped reflection.
  for (int k = nct - 1; k >= 0; --k) {
    if (s[k] == 0.0) {
      MakeUnitColumn(u, m, k);
      continue;
    }
    for (int j = k + 1; j < nu; ++j) {
      double t = 0.0;
      for (int i = k; i < m; ++i) t += u[i][k] * u[i][j];
      t = -t / u[k][k];
      for (int i = k; i < m; ++i) u[i][j] += t * u[i][k];
    }
    // Reflecting unit column k gives that column minus the vector: (1.6, 0.8) becomes (-0.6,
    // -0.8), which times s = -5 is (3, 4) again.
    for (int i = k; i < m; ++i) u[i][k] = -u[i][k];
    u[k][k] += 1.0;
  }
}

void GenerateV(int n, int nrt, const double* e, double** v) {
  for (int k = n - 1; k >= 0; --k) {
    if (k < nrt && e[k] != 0.0) {
      for (int j = k + 1; j < n; ++j) {
        double t = 0.0;
        for (int i = k + 1; i < n; ++i) t += v[i][k] * v[i][j];
        t = -t / v[k + 1][k];
        for (int i = k + 1; i < n; ++i) v[i][j] += t * v[i][k];
      }
    }
    MakeUnitColumn(v, n, k);
  }
}

// Chases a negligible s[p-1] out of the bidiagonal (rotations on V).
void DeflateLast(int n, int k, int p, double* s, double* e, double** v) {
  // Each rotation folds f into s[j] and leaves a new f one row up, until row k is done. With s[j]
  // = 3, f = 4 and e[j-1] = 10, they become 5, -8 and 6.
  double f = e[p - 2];
  e[p - 2] = 0.0;
  for (int j = p - 2; j >= k; --j) {
    const double t = std::hypot(s[j], f);
    const double cs = s[j] / t;
    const double sn = f / t;
    s[j] = t;
    if (j != k) {
      f = -sn * e[j - 1];
      e[j - 1] = cs * e[j - 1];
    }
    RotateColumns(v, n, j, p - 1, cs, sn);
  }
}

// Splits the bidiagonal at a negligible s[k-1] (rotations on U).
void Split(int m, int k, int p, double* s, double* e, double** u) {
  // Here f moves right along the row of the zero diagonal; e[p-1] is zero, so nothing remains
  // after the last rotation.
  double f = e[k - 1];
  e[k - 1] = 0.0;
  for (int j = k; j < p; ++j) {
    const double t = std::hypot(s[j], f);
    const double cs = s[j] / t;
    const double sn = f / t;
    s[j] = t;
    f = -sn * e[j];
    e[j] = cs * e[j];
    RotateColumns(u, m, j, k - 1, cs, sn);
  }
}

// One implicit-shift QR sweep over s[k .. p-1].
void QrStep(int m, int n, int k, int p, double* s, double* e, double** u, double** v) {
  const double scale = std::max({std::fabs(s[p - 1]), std::fabs(s[p - 2]), std::fabs(e[p - 2]),
                                 std::fabs(s[k]), std::fabs(e[k])});
  const double sp = s[p - 1] / scale;
  const double spm1 = s[p - 2] / scale;
  const double epm1 = e[p - 2] / scale;
  const double sk = s[k] / scale;
  const double ek = e[k] / scale;
  const double b = ((spm1 + sp) * (spm1 - sp) + epm1 * epm1) / 2.0;
  const double c = (sp * epm1) * (sp * epm1);
  double shift = 0.0;
  // sp^2 - shift is the squared singular value of the trailing 2 by 2 block nearer to sp^2. The
  // root takes the sign of b so that b + shift does not cancel. For spm1 = 1 and sp = epm1 = 0.5:
  // b = 0.5, c = 0.0625, shift is about 0.059 and the squared value 0.191.
  if (b != 0.0 || c != 0.0) {
    shift = std::sqrt(b * b + c);
    if (b < 0.0) shift = -shift;
    shift = c / (b + shift);
  }
  double f = (sk + sp) * (sk - sp) + shift;
  double g = sk * ek;
  // The rotation on V puts an unwanted entry g below the diagonal, the one on U moves it right of
  // the superdiagonal, and the next j absorbs it into e[j-1]. It vanishes at the end because
  // e[p-1] is zero.
  for (int j = k; j < p - 1; ++j) {
    double t = std::hypot(f, g);
    double cs = f / t;
    double sn = g / t;
    if (j != k) e[j - 1] = t;
    f = cs * s[j] + sn * e[j];
    e[j] = cs * e[j] - sn * s[j];
    g = sn * s[j + 1];
    s[j + 1] = cs * s[j + 1];
    RotateColumns(v, n, j, j + 1, cs, sn);
    t = std::hypot(f, g);
    cs = f / t;
    sn = g / t;
    s[j] = t;
    f = cs * e[j] + sn * s[j + 1];
    s[j + 1] = -sn * e[j] + cs * s[j + 1];
    g = sn * e[j + 1];
    e[j + 1] = cs * e[j + 1];
    if (j < m - 1) RotateColumns(u, m, j, j + 1, cs, sn);
  }
  e[p - 2] = f;
}

// Makes the converged s[k] non-negative and moves it to its sorted place.
void Converge(int m, int n, int k, int pp, double* s, double** u, double** v) {
  // Negating the column of V along with the value keeps the product unchanged.
  if (s[k] <= 0.0) {
    s[k] = s[k] < 0.0 ? -s[k] : 0.0;
    for (int i = 0; i < n; ++i) v[i][k] = -v[i][k];
  }
  // Values converge from the last index up, so those after k are already in descending order and
  // one insertion pass is enough.
  while (k < pp && s[k] < s[k + 1]) {
    std::swap(s[k], s[k + 1]);
    if (k < n - 1) SwapColumns(v, n, k, k + 1);
    if (k < m - 1) SwapColumns(u, m, k, k + 1);
    ++k;
  }
}

// Values that are not finite never satisfy the negligibility tests, so the
// sweeps would run forever on them.
bool AllFinite(const double* s, const double* e, int p) {
  for (int i = 0; i < p; ++i) {
    if (!std::isfinite(s[i]) || !std::isfinite(e[i])) return false;
  }
  return true;
}

}  // namespace

// Overwrites a. s needs room for min(n, m + 1) values, e for n, work for m, and u at least min(m,
// n) columns. False means a value that is not finite turned up and the results are unfinished; an
// empty matrix returns true with nothing written.
bool SvdDecompose(double** a, int m, int n, int nu, double* s, double* e, double** u, double** v, double* work) {
  if (m < 1 || n < 1) return true;
  // GenerateU does not clear the rows above k in column k, so it depends on these zeros.
  for (int i = 0; i < m; ++i) std::fill(u[i], u[i] + nu, 0.0);
  const int nct = std::min(m - 1, n);
  const int nrt = std::max(0, std::min(n - 2, m));
  Bidiagonalise(a, m, n, nct, nrt, s, e, u, v, work);

  int p = std::min(n, m + 1);
  // Entries that no reflection produced come from a. For 3 by 3, nct = 2 and nrt = 1, so s[2] =
  // a[2][2] and e[1] = a[1][2]. With n > m an extra zero diagonal s[m] is added.
  if (nct < n) s[nct] = a[nct][nct];
  if (m < p) s[p - 1] = 0.0;
  if (nrt + 1 < p) e[nrt] = a[nrt][p - 1];
  e[p - 1] = 0.0;
  GenerateU(m, nu, nct, s, u);
  GenerateV(n, nrt, e, v);

  const int pp = p - 1;
  const double eps = std::pow(2.0, -22.0);
  while (p > 0) {
    if (!AllFinite(s, e, p)) return false;
    // Finds where the trailing unsplit block k+1 .. p-1 begins; k = -1 means at the top. When k =
    // p-2 the block is s[p-1] alone, which has converged.
    int k = p - 2;
    for (; k >= 0; --k) {
      if (std::fabs(e[k]) <= eps * (std::fabs(s[k]) + std::fabs(s[k + 1]))) {
        e[k] = 0.0;
        break;
      }
    }
    if (k == p - 2) {
      Converge(m, n, k + 1, pp, s, u, v);
      --p;
      continue;
    }
    // Looks from the bottom of the block for a negligible diagonal. None calls for a sweep, the
    // last one for DeflateLast, an earlier one for Split; then the search starts afresh.
    int ks = p - 1;
    for (; ks > k; --ks) {
      const double t = (ks != p ? std::fabs(e[ks]) : 0.0) + (ks != k + 1 ? std::fabs(e[ks - 1]) : 0.0);
      if (std::fabs(s[ks]) <= eps * t) {
        s[ks] = 0.0;
        break;
      }
    }
    if (ks == k) {
      QrStep(m, n, k + 1, p, s, e, u, v);
    } else if (ks == p - 1) {
      DeflateLast(n, k + 1, p, s, e, v);
    } else {
      Split(m, ks + 1, p, s, e, u);
    }
  }
  return true;
}

int SvdRank(const double* s, int m, int n, int count, double tolerance) {
  if (count < 1) return 0;
  // Relies on descending order, so that s[0] is the largest. For 3 by 2, s = (10, 1e-6) and
  // tolerance 1e-6 the threshold is 3e-5 and the rank 1; all zeros give 0.
  const double threshold = std::max(m, n) * s[0] * tolerance;
  int rank = 0;
  for (int i = 0; i < count; ++i) {
    if (s[i] > threshold) ++rank;
  }
  return rank;
}
