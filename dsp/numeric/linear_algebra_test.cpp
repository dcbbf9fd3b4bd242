/*
 * Checks the LU routines, the determinant and inverse built on them, and the singular value
 * decomposition with its rank count. Results are mostly judged by multiplying the factors back
 * together, not by comparing them with stored factors. The routines overwrite their matrix, so the
 * tests keep the plain values apart and build a new Lines for each call.
 */
#include "dsp/numeric/linear_algebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// A dense matrix with the line-pointer array the routines take.
struct Lines {
  // Without values the matrix is all zeros, which serves for results; otherwise values holds rows
  // * cols numbers, line after line.
  Lines(int rows, int cols, std::vector<double> values = {}) : nRows(rows), nCols(cols), data(rows) {
    for (int i = 0; i < rows; ++i) {
      data[i].assign(cols, 0.0);
      if (!values.empty()) std::copy(values.begin() + i * cols, values.begin() + (i + 1) * cols, data[i].begin());
      pointers.push_back(data[i].data());
    }
  }
  double** get() { return pointers.data(); }
  double at(int i, int j) const { return data[i][j]; }

  int nRows, nCols;
  std::vector<std::vector<double>> data;
  // Addresses of the buffers in data, so what a routine writes through get() is seen by at().
  std::vector<double*> pointers;
};

TEST(LuDecomposeTest, FactorsReproduceThePermutedMatrix) {
  const std::vector<double> values = {2, 1, 1, 4, -6, 0, -2, 7, 2};
  Lines a(3, 3, values);
  int permutation[3];
  double scale[3];
  double sign = 0.0;
  ASSERT_TRUE(LuDecompose(a.get(), 3, permutation, scale, &sign, true));

  // Apply the recorded exchanges to the original lines, then compare with L U.
  Lines permuted(3, 3, values);
  double parity = 1.0;
  // The exchanges are replayed in ascending j, since each one was made on lines already moved by
  // the steps before it.
  for (int j = 0; j < 3; ++j) {
    if (permutation[j] != j) {
      std::swap(permuted.data[j], permuted.data[permutation[j]]);
      parity = -parity;
    }
  }
  EXPECT_EQ(sign, parity);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      // L and U share one array: U on and above the diagonal, L below it with its unit diagonal
      // not stored, hence the 1.0 for k == i. Terms beyond min(i, j) are zero in one of the
      // factors.
      for (int k = 0; k <= std::min(i, j); ++k) sum += (k == i ? 1.0 : a.at(i, k)) * a.at(k, j);
      EXPECT_NEAR(sum, permuted.at(i, j), 1e-12) << i << "," << j;
    }
  }
}

TEST(LuDecomposeTest, PivotChoiceAndTinyBound) {
  // Equal weights: the later line wins.
  Lines equal(2, 2, {1, 0, 2, 2});
  int permutation[3];
  double scale[3];
  double sign = 0.0;
  ASSERT_TRUE(LuDecompose(equal.get(), 2, permutation, scale, &sign, true));
  EXPECT_EQ(permutation[0], 1);
  EXPECT_EQ(sign, -1.0);

  // An all-zero column selects the last line; leniently its zero pivot
  // becomes the positive tiny bound, strictly it fails.
  const std::vector<double> zeroColumn = {0, 1, 2, 0, 3, 1, 0, 5, 4};
  Lines lenient(3, 3, zeroColumn);
  ASSERT_TRUE(LuDecompose(lenient.get(), 3, permutation, scale, &sign, false));
  EXPECT_EQ(permutation[0], 2);
  EXPECT_EQ(lenient.at(0, 0), kLuTinyBound);
  Lines strict(3, 3, zeroColumn);
  // Each line has a non-zero element, so the scaling stage passes and the failure comes from the
  // pivot of column 0.
  EXPECT_FALSE(LuDecompose(strict.get(), 3, permutation, scale, &sign, true));

  // A line of zeros fails strictly at the scaling stage.
  Lines zeroLine(2, 2, {1, 2, 0, 0});
  EXPECT_FALSE(LuDecompose(zeroLine.get(), 2, permutation, scale, &sign, true));
}

TEST(LuSolveTest, SolvesWithLeadingZerosInTheRightHandSide) {
  // x = (1, -2, 3, 0.5); b has leading zeros after the permutation too.
  const std::vector<double> values = {0, 2, 1, 0, 1, 1, 1, 1, 3, 0, 2, 1, 1, 4, 0, -1};
  const double x[4] = {1, -2, 3, 0.5};
  // With scaleB 0 the right-hand side is all zeros, so the forward pass of LuSolve never finds a
  // first non-zero element and the solution must be zero.
  for (double scaleB : {1.0, 0.0}) {
    Lines a(4, 4, values);
    double b[4];
    for (int i = 0; i < 4; ++i) {
      b[i] = 0.0;
      for (int j = 0; j < 4; ++j) b[i] += values[i * 4 + j] * x[j] * scaleB;
    }
    int permutation[4];
    double scale[4];
    double sign;
    ASSERT_TRUE(LuDecompose(a.get(), 4, permutation, scale, &sign, true));
    LuSolve(a.get(), 4, permutation, b);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(b[i], x[i] * scaleB, 1e-12);
  }
}

TEST(MatrixDeterminantTest, KnownDeterminants) {
  struct Case {
    int n;
    std::vector<double> values;
    double determinant;
  };
  // The determinant -16 comes from the pivots 2, -8 and 1 without an exchange; the 2 x 2 case
  // needs one exchange, which turns the product 1 into -1.
  const Case cases[] = {
      {1, {-4.5}, -4.5},
      {2, {0, 1, 1, 0}, -1},
      {3, {2, 1, 1, 4, -6, 0, -2, 7, 2}, -16},
      {3, {0, 0, 2, 0, 3, 0, 5, 0, 0}, -30},
      {4, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8}, 4},
  };
  for (const Case& c : cases) {
    // A strict decomposition that succeeds leaves no zero pivot, so both settings must give the
    // same value.
    for (bool nonZeroOnly : {false, true}) {
      Lines a(c.n, c.n, c.values);
      double determinant = 0.0;
      ASSERT_TRUE(MatrixDeterminant(a.get(), c.n, &determinant, nonZeroOnly));
      EXPECT_NEAR(determinant, c.determinant, 1e-12 * std::fabs(c.determinant)) << c.n;
    }
  }
  double determinant = 0.0;
  // With n = 0 no line is touched, so the pointer may be null, and the determinant is the initial
  // sign of 1.
  EXPECT_TRUE(MatrixDeterminant(nullptr, 0, &determinant, false));
  EXPECT_EQ(determinant, 1.0);
}

TEST(MatrixDeterminantTest, SingularMatrixFails) {
  // The second line is twice the first. Elimination ends in an exact zero as the last pivot, 6 - 2
  // * 1 - 2 * 2, which the strict decomposition refuses.
  Lines a(3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1});
  double determinant = 0.0;
  EXPECT_FALSE(MatrixDeterminant(a.get(), 3, &determinant, false));
}

TEST(MatrixInverseTest, InverseThroughColumnPointers) {
  // The caller's columns: M = [[4, 7, 2], [3, 6, 1], [2, 5, 3]].
  const std::vector<double> m = {4, 7, 2, 3, 6, 1, 2, 5, 3};
  // Each line here is a column of M, so the values are those of m transposed.
  Lines columns(3, 3, {4, 3, 2, 7, 6, 5, 2, 1, 3});
  Lines result(3, 3);
  ASSERT_TRUE(MatrixInverse(columns.get(), 3, result.get()));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double product = 0.0;  // (M M^-1)(i, j), with M^-1(k, j) in result column j
      for (int k = 0; k < 3; ++k) product += m[i * 3 + k] * result.at(j, k);
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12);
    }
  }
}

TEST(MatrixInverseTest, SingularMatrixFailsWithoutWriting) {
  Lines a(3, 3, {1, 2, 3, 2, 4, 6, 1, 0, 1});
  // The 7.0 filling shows that a failed inversion writes nothing.
  Lines result(3, 3, std::vector<double>(9, 7.0));
  EXPECT_FALSE(MatrixInverse(a.get(), 3, result.get()));
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) EXPECT_EQ(result.at(i, j), 7.0);
  }
  // A size below 1 returns true before either pointer is used.
  EXPECT_TRUE(MatrixInverse(nullptr, 0, nullptr));
}

// Runs the decomposition of an m x n matrix and checks A = U diag(s) V^T,
// the orthonormality of V and of U's columns, and the order of s.
std::vector<double> CheckSvd(int m, int n, const std::vector<double>& values, Lines* vOut = nullptr) {
  const int nu = std::min(m, n);
  // For m < n there can be one more singular value than U has columns: a 2 x 4 matrix has p = 3
  // and nu = 2. The product below runs over nu terms and leaves the extra value out.
  const int p = std::min(m + 1, n);
  // The decomposition destroys a, so the product is compared with values.
  Lines a(m, n, values);
  Lines u(m, nu);
  Lines v(n, n);
  std::vector<double> s(p), e(n), work(m);
  EXPECT_TRUE(SvdDecompose(a.get(), m, n, nu, s.data(), e.data(), u.get(), v.get(), work.data()));
  for (int i = 0; i + 1 < p; ++i) EXPECT_GE(s[i], s[i + 1]);
  for (int i = 0; i < p; ++i) EXPECT_GE(s[i], 0.0);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int k = 0; k < nu; ++k) sum += u.at(i, k) * s[k] * v.at(j, k);
      // The sweeps stop at a relative accuracy of 2^-22.
      EXPECT_NEAR(sum, values[i * n + j], 1e-5) << m << "x" << n << " at " << i << "," << j;
    }
  }
  for (int x = 0; x < n; ++x) {
    for (int y = 0; y < n; ++y) {
      double dot = 0.0;
      for (int i = 0; i < n; ++i) dot += v.at(i, x) * v.at(i, y);
      EXPECT_NEAR(dot, x == y ? 1.0 : 0.0, 1e-9);
    }
  }
  for (int x = 0; x < nu; ++x) {
    double dot = 0.0;
    for (int i = 0; i < m; ++i) dot += u.at(i, x) * u.at(i, x);
    // A column of U that belongs to a zero singular value is not held to unit length.
    if (x < p && s[x] > 0.0) {
      EXPECT_NEAR(dot, 1.0, 1e-9);
    }
  }
  if (vOut) *vOut = v;
  return s;
}

TEST(SvdDecomposeTest, DiagonalMatrixIsSortedWithSignedPermutations) {
  Lines v(0, 0);
  // Singular values are magnitudes, so the diagonal element -3 appears as 3 and sorts first.
  const std::vector<double> s = CheckSvd(3, 3, {1, 0, 0, 0, -3, 0, 0, 0, 2}, &v);
  EXPECT_NEAR(s[0], 3.0, 1e-12);
  EXPECT_NEAR(s[1], 2.0, 1e-12);
  EXPECT_NEAR(s[2], 1.0, 1e-12);
  for (int i = 0; i < 3; ++i) {
    // Each element of V must be 0 or 1 in magnitude, whichever is nearer; the signs are left free,
    // since a sign can move between U and V.
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(std::fabs(v.at(i, j)), std::fabs(v.at(i, j)) > 0.5 ? 1.0 : 0.0, 1e-12);
  }
}

TEST(SvdDecomposeTest, ShapesAndRank) {
  struct Case {
    int m, n;
    std::vector<double> values;
    int rank;
  };
  // The rank is short where rows depend on each other (1 to 9 in equal steps, or a second row
  // twice the first), where a column is zero (5 x 3), and for the zero matrix.
  const Case cases[] = {
      {3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2},
      {4, 2, {1, 2, 3, 4, 5, 6, 7, 8.5}, 2},
      {2, 4, {1, 2, 3, 4, 2, 4, 6, 8}, 1},
      {2, 5, {3, -1, 2, 0, 1, 1, 4, 0, -2, 5}, 2},
      {5, 3, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0}, 2},
      {1, 3, {0, 0, 0}, 0},
      {4, 4, {4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4, 1, 0, 0, 1, 4}, 4},
  };
  for (const Case& c : cases) {
    const std::vector<double> s = CheckSvd(c.m, c.n, c.values);
    // The tolerance equals the relative accuracy of the sweeps, so a value that is zero but for
    // rounding is not counted. For the zero matrix the threshold is 0, and the strict comparison
    // counts nothing.
    EXPECT_EQ(SvdRank(s.data(), c.m, c.n, std::min(c.m + 1, c.n), std::pow(2.0, -22.0)), c.rank) << c.m << "x" << c.n;
  }
}

TEST(SvdDecomposeTest, NonFiniteInputFailsInsteadOfLooping) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf}) {
    // The bad value sits in the middle of an otherwise ordinary matrix.
    Lines a(3, 3, {1, 2, 3, 4, bad, 6, 7, 8, 10});
    Lines u(3, 3), v(3, 3);
    double s[3], e[3], work[3];
    EXPECT_FALSE(SvdDecompose(a.get(), 3, 3, 3, s, e, u.get(), v.get(), work));
  }
}

TEST(SvdRankTest, CountsValuesAboveTheRelativeThreshold) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double s[] = {10, 1, nan, 1e-3, 0};
  // The threshold is max(2, 5) * 10 * 0.01 = 0.5, which 10 and 1 exceed.
  EXPECT_EQ(SvdRank(s, 2, 5, 5, 0.01), 2);   // threshold 0.5
  // The value 1e-3 stands behind the NaN, so the count of 3 shows that a NaN is skipped and does
  // not end the counting.
  EXPECT_EQ(SvdRank(s, 2, 5, 5, 1e-5), 3);   // threshold 5e-4
  EXPECT_EQ(SvdRank(s, 2, 5, 0, 0.01), 0);
}

}  // namespace
