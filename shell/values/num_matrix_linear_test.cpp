/*
 * Checks determinants, inverses and transposes on matrices small enough to verify by hand. Besides
 * the numbers, the tests fix what happens to the operand: Determinant and a failed Invert leave it
 * untouched, while a failed ToDeterminant empties it.
 */
#include <gtest/gtest.h>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

TEST(NumMatrixLinear, DeterminantOfSquareMatrices) {
  struct Case {
    CNumMatrix matrix;
    bool ok;
    // Expanding the second case along its first row gives 2 * (3 * 2 - 2 * 1) + 1 * (1 * 1 - 3 *
    // 1) = 8 - 2 = 6. In the refused cases 0 is the local's initial value and also
    // GetDeterminant's fallback.
    double determinant;
  } cases[] = {
      {MakeMatrix(2, 2, {1, 2, 3, 4}), true, -2},
      {MakeMatrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}), true, 6},
      {MakeMatrix(3, 3, {0, 1, 0, 1, 0, 0, 0, 0, 1}), true, -1},  // a row swap
      {MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}), false, 0},
      {MakeMatrix(3, 1, {1, 2, 3}), false, 0},
      {CNumMatrix(3.0), false, 0},
  };
  for (Case& c : cases) {
    double determinant = 0.0;
    CNumMatrix before(c.matrix);
    EXPECT_EQ(c.matrix.Determinant(&determinant, false), c.ok);
    EXPECT_NEAR(determinant, c.determinant, 1e-12);
    EXPECT_NEAR(c.matrix.GetDeterminant(false), c.determinant, 1e-12);
    EXPECT_EQ(Elements(c.matrix), Elements(before));  // left untouched
  }

  CNumMatrix m = MakeMatrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2});
  EXPECT_TRUE(m.ToDeterminant());
  EXPECT_NEAR(m.GetAt(0, 0), 6, 1e-12);
  CNumMatrix scalar(-4.0);
  // A scalar is refused whatever its value, because it does not pass as a square matrix.
  EXPECT_FALSE(scalar.ToDeterminant());
  EXPECT_FALSE(scalar.IsValid());
  // The second row is twice the first. ToDeterminant accepts non-zero pivots only, so this fails
  // instead of giving 0.
  CNumMatrix singular = MakeMatrix(3, 3, {1, 2, 3, 2, 4, 6, 0, 1, 1});
  EXPECT_FALSE(singular.ToDeterminant());
  EXPECT_FALSE(singular.IsValid());
}

TEST(NumMatrixLinear, InverseTimesMatrixIsIdentity) {
  // The 4 x 4 matrix starts with 0 on its diagonal, so elimination that took the pivots in plain
  // order would divide by zero.
  for (CNumMatrix a : {MakeMatrix(2, 2, {4, 7, 2, 6}), MakeMatrix(3, 3, {2, 0, 1, 1, 3, 2, 1, 1, 2}),
                       MakeMatrix(4, 4, {0, 2, 0, 1, 1, 0, 3, 0, 0, 1, 0, 4, 5, 0, 1, 0})}) {
    CNumMatrix inverse(a);
    ASSERT_TRUE(inverse.Invert());
    // A true inverse gives the identity whichever side it is multiplied from, so the order of the
    // operands does not matter.
    ASSERT_TRUE(inverse.Multiply(a));
    int n = a.GetRows();
    for (int r = 0; r < n; ++r) {
      for (int c = 0; c < n; ++c) EXPECT_NEAR(inverse.GetAt(r, c), r == c ? 1.0 : 0.0, 1e-12) << n;
    }
  }
}

// A singular matrix fails, also when rounding leaves a tiny determinant that
// would otherwise give an "inverse" of huge numbers; the matrix is unchanged.
TEST(NumMatrixLinear, SingularMatricesAreNotInverted) {
  // In both 3 x 3 matrices the first and last rows add up to twice the middle one. With whole
  // numbers 1 * 4 - 2 * 2 is exactly zero, while decimal fractions leave rounding residues.
  for (CNumMatrix a : {MakeMatrix(2, 2, {1, 2, 2, 4}), MakeMatrix(2, 2, {0.1, 0.2, 0.3, 0.6}),
                       MakeMatrix(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9}), MakeMatrix(3, 3, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6,
                                                                                        0.7, 0.8, 0.9})}) {
    CNumMatrix before(a);
    EXPECT_FALSE(a.Invert()) << a.GetRows() << " " << a.GetAt(0, 0);
    EXPECT_EQ(Elements(a), Elements(before));
  }
  CNumMatrix vector = MakeMatrix(2, 1, {1, 2});
  EXPECT_FALSE(vector.Invert());
  EXPECT_FALSE(vector.InvertSquare());
  CNumMatrix scalar(0.0);
  // InvertSquare handles no scalars at all; the reciprocal is taken in Invert.
  EXPECT_FALSE(scalar.InvertSquare());
}

TEST(NumMatrixLinear, TransposeSwapsRowsAndColumnsOfMatrices) {
  CNumMatrix m = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(m.Transpose());
  EXPECT_EQ(m.GetRows(), 3);
  // Column order of the transposed matrix equals row order of the source, hence 1 to 6 in
  // sequence.
  EXPECT_EQ(Elements(m), (V{1, 2, 3, 4, 5, 6}));
  CNumMatrix vector = MakeMatrix(2, 1, {1, 2});
  EXPECT_TRUE(vector.Transpose());
  EXPECT_TRUE(vector.IsVector());
  EXPECT_FALSE(CNumMatrix().Transpose());
}
