/*
 * Checks the matrix arithmetic by return value, shape and elements: sums, products, division,
 * powers, logarithm and magnitude. Operations on two matrices run as table rows through
 * RunBinaryCases, and the other tests loop over tables of their own. Inputs are written row by row
 * but results are listed column by column, so a 2 x 2 input {1, 2, 3, 4} reads back as {1, 3, 2,
 * 4}. A refused operation must leave its left operand unchanged, except Abs, which empties it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

namespace {

const CNumMatrix kEmpty;
CNumMatrix Scalar(double value) { return CNumMatrix(value); }
CNumMatrix Column(std::initializer_list<double> values) {
  return MakeMatrix(static_cast<int>(values.size()), 1, values);
}

// The member pointer lets one loop run different operations. Only the row count is stored, as the
// number of elements then settles the columns.
struct BinaryCase {
  const char* name;
  bool (CNumMatrix::*op)(const CNumMatrix&);
  CNumMatrix left, right;
  bool ok;
  int rows;
  V elements;  // the result on success; the unchanged left operand on failure
};

void RunBinaryCases(const std::vector<BinaryCase>& cases) {
  for (const BinaryCase& c : cases) {
    // The copy shares its elements with the table row, so vector and matrix operands go through
    // the path that writes results to a new block.
    CNumMatrix m(c.left);
    EXPECT_EQ((m.*c.op)(c.right), c.ok) << c.name;
    EXPECT_EQ(m.GetRows(), c.rows) << c.name;
    V got = Elements(m);
    // A wrong size must stop here, since the loop below indexes the expected elements by the size
    // of the result.
    ASSERT_EQ(got.size(), c.elements.size()) << c.name;
    // The tolerance is for quotients that go through an inverse, where rounding can leave an
    // element slightly off the exact value.
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.elements[i], 1e-12) << c.name << " #" << i;
  }
}

}  // namespace

// A result written beside elements another matrix holds leaves them as
// they were, also where the operand is the result's own matrix.
TEST(NumMatrixArithmetic, ElementWorkLeavesSharedElementsAlone) {
  // Every case starts from a fresh copy of x, so a write that leaked into the shared block would
  // also spoil the cases after it.
  const CNumMatrix x = Column({1, 2, 3});
  struct SCase {
    const char* name;
    bool (*run)(CNumMatrix& y, const CNumMatrix& x);
    V elements;
  };
  const SCase cases[] = {
      {"scaled", [](CNumMatrix& y, const CNumMatrix&) { return y.Multiply(Scalar(2)); }, {2, 4, 6}},
      {"added to the other holder", [](CNumMatrix& y, const CNumMatrix& other) { return y.Add(other); }, {2, 4, 6}},
      {"less itself", [](CNumMatrix& y, const CNumMatrix&) { return y.Subtract(y); }, {0, 0, 0}},
      {"negated", [](CNumMatrix& y, const CNumMatrix&) { return y.Negate(); }, {-1, -2, -3}},
  };
  for (const SCase& c : cases) {
    CNumMatrix y(x);
    // Without sharing at the start, the operation would rewrite its own block in place and the
    // checks below would prove nothing about the other holder.
    ASSERT_TRUE(y.SharesElementsWith(x)) << c.name;
    ASSERT_TRUE(c.run(y, x)) << c.name;
    EXPECT_FALSE(y.SharesElementsWith(x)) << c.name;
    EXPECT_TRUE(y.OwnsElements()) << c.name;
    EXPECT_EQ(Elements(y), c.elements) << c.name;
    CNumMatrix seen(x);
    EXPECT_EQ(Elements(seen), V({1, 2, 3})) << c.name;
  }
}

// Subtraction shows that a spread scalar keeps its side: 2 - (1,2,3) is (1,0,-1), while (1,2,3) -
// 2 is (-1,0,1). Vectors of different length are refused, not cut to the shorter one.
TEST(NumMatrixArithmetic, AddAndSubtractSpreadScalars) {
  RunBinaryCases({
      {"scalar + scalar", &CNumMatrix::Add, Scalar(2), Scalar(3), true, 1, {5}},
      {"2 - (1,2,3)", &CNumMatrix::Subtract, Scalar(2), Column({1, 2, 3}), true, 3, {1, 0, -1}},
      {"(1,2,3) - 2", &CNumMatrix::Subtract, Column({1, 2, 3}), Scalar(2), true, 3, {-1, 0, 1}},
      {"matrix + matrix", &CNumMatrix::Add, MakeMatrix(2, 2, {1, 2, 3, 4}), MakeMatrix(2, 2, {10, 20, 30, 40}), true,
       2, {11, 33, 22, 44}},
      {"size mismatch", &CNumMatrix::Add, Column({1, 2}), Column({1, 2, 3}), false, 2, {1, 2}},
      {"empty operand", &CNumMatrix::Subtract, Column({1, 2}), kEmpty, false, 2, {1, 2}},
      {"empty self", &CNumMatrix::Add, kEmpty, Scalar(1), false, 0, {}},
  });
}

// Two vectors of one length give 1*4 + 2*5 + 3*6 = 32 as a scalar. In the 2x3 by 3x2 product the
// first result column is 1*7 + 2*9 + 3*11 = 58 and 4*7 + 5*9 + 6*11 = 139. A vector on the left
// accepts only a scalar or a vector of its own size, so even the identity matrix is refused.
TEST(NumMatrixArithmetic, MultiplyGivesScaleDotOrMatrixProduct) {
  RunBinaryCases({
      {"scalar * vector", &CNumMatrix::Multiply, Scalar(2), Column({1, 2}), true, 2, {2, 4}},
      {"vector * scalar", &CNumMatrix::Multiply, Column({1, 2}), Scalar(3), true, 2, {3, 6}},
      {"dot product", &CNumMatrix::Multiply, Column({1, 2, 3}), Column({4, 5, 6}), true, 1, {32}},
      {"2x3 * vector", &CNumMatrix::Multiply, MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}), Column({1, 0, -1}), true, 2,
       {-2, -2}},
      {"2x3 * 3x2", &CNumMatrix::Multiply, MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}),
       MakeMatrix(3, 2, {7, 8, 9, 10, 11, 12}), true, 2, {58, 139, 64, 154}},
      {"vector * 3x3", &CNumMatrix::Multiply, Column({1, 2, 3}), MakeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
       false, 3, {1, 2, 3}},
      {"rows do not match", &CNumMatrix::Multiply, MakeMatrix(2, 2, {1, 2, 3, 4}), Column({1, 2, 3}), false, 2,
       {1, 3, 2, 4}},
  });
}

// Dividing by a matrix multiplies by its inverse: 2 over diag(2, 4) is 2 * diag(0.5, 0.25) =
// diag(1, 0.5). The singular divisor has the determinant 1*4 - 2*2 = 0; its inversion fails on a
// copy, before the left operand is touched. A scalar zero gives false and no infinity.
TEST(NumMatrixArithmetic, DivideByScalarOrThroughTheInverse) {
  RunBinaryCases({
      {"by scalar", &CNumMatrix::Divide, Column({2, 4}), Scalar(2), true, 2, {1, 2}},
      {"by zero", &CNumMatrix::Divide, Column({2, 4}), Scalar(0), false, 2, {2, 4}},
      {"scalar by zero", &CNumMatrix::Divide, Scalar(1), Scalar(0), false, 1, {1}},
      {"scalar by matrix", &CNumMatrix::Divide, Scalar(2), MakeMatrix(2, 2, {2, 0, 0, 4}), true, 2, {1, 0, 0, 0.5}},
      {"matrix by itself", &CNumMatrix::Divide, MakeMatrix(2, 2, {1, 2, 3, 4}), MakeMatrix(2, 2, {1, 2, 3, 4}), true,
       2, {1, 0, 0, 1}},
      {"by singular", &CNumMatrix::Divide, MakeMatrix(2, 2, {1, 2, 3, 4}), MakeMatrix(2, 2, {1, 2, 2, 4}), false, 2,
       {1, 3, 2, 4}},
      {"by vector", &CNumMatrix::Divide, Column({1, 2}), Column({1, 2}), false, 2, {1, 2}},
      {"by other size", &CNumMatrix::Divide, MakeMatrix(2, 2, {1, 2, 3, 4}),
       MakeMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}), false, 2, {1, 3, 2, 4}},
  });
}

// Exponent 2 is a product of the operand with itself, so a vector gives 1 + 4 + 9 = 14 and a
// non-square matrix fails, while 3 works on each element. Exponent 0 is settled before SafePow is
// reached, so even a zero element becomes 1. For -8 the exponent 1.5 is cut to 1, giving -8, while
// 4 keeps it and gives 8.
TEST(NumMatrixArithmetic, PowerFollowsTheExponentsRules) {
  struct Case {
    const char* name;
    CNumMatrix base;
    double exponent;
    bool ok;
    V elements;
  } cases[] = {
      {"vector squared is the sum of squares", Column({1, 2, 3}), 2, true, {14}},
      {"vector cubed element-wise", Column({1, 2, 3}), 3, true, {1, 8, 27}},
      {"power 0 gives ones", Column({5, 0, -2}), 0, true, {1, 1, 1}},
      {"matrix square", MakeMatrix(2, 2, {1, 1, 0, 1}), 2, true, {1, 0, 2, 1}},
      {"non-square squared", MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6}), 2, false, {1, 4, 2, 5, 3, 6}},
      {"negative base truncates", MakeMatrix(2, 1, {-8, 4}), 1.5, true, {-8, 8}},
      {"inverse of scalar", Scalar(4), -1, true, {0.25}},
      {"inverse of zero", Scalar(0), -1, false, {0}},
      {"inverse of vector", Column({1, 2}), -1, false, {1, 2}},
      {"zero base stays zero", Column({0, 4}), -0.5, true, {0, 0.5}},
      {"empty", CNumMatrix(), 3, false, {}},
  };
  // The loop variable is not const because Power changes the table's own matrix in place.
  for (Case& c : cases) {
    EXPECT_EQ(c.base.Power(c.exponent), c.ok) << c.name;
    EXPECT_EQ(Elements(c.base), c.elements) << c.name;
  }
  // Ten rows and more take the library power for positive exponents.
  CNumMatrix tall(10, 1);
  tall.SetAll(2.0);
  EXPECT_TRUE(tall.Power(0.5));
  EXPECT_DOUBLE_EQ(tall.GetAt(9, 0), std::sqrt(2.0));

  // A scalar matrix as exponent takes the same path as a plain number, so 2 gives the dot product
  // 4 + 9 = 13.
  CNumMatrix m = Column({2, 3});
  EXPECT_TRUE(m.PowerMatrix(Scalar(2)));
  EXPECT_EQ(Elements(m), V{13});
  EXPECT_FALSE(m.PowerMatrix(Column({1, 2})));
  EXPECT_FALSE(CNumMatrix().PowerMatrix(Scalar(2)));
}

// The zero base is tested before the zero exponent, so 0^0 is 0 and 0^-1 is no infinity.
// Truncation goes toward zero: -1.9 becomes -1 and gives -0.5, and 0.5 becomes 0 and gives 1. The
// fractional exponents on negative bases also move the process-wide g_powGuard on from kUnused,
// which a later test in the same process would see.
TEST(NumMatrixArithmetic, SafePowGuardsZeroAndNegativeBases) {
  struct Case {
    double base, exponent, result;
  } cases[] = {
      {0, 0, 0}, {0, -1, 0}, {5, 0, 1}, {-8, 1.5, -8}, {-2, -1.9, -0.5}, {-2, 0.5, 1}, {4, 0.5, 2}, {2, -2, 0.25},
  };
  for (const Case& c : cases) EXPECT_EQ(SafePow(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
}

TEST(NumMatrixArithmetic, NegateLogAndMagnitude) {
  CNumMatrix m = Column({1, -2});
  EXPECT_TRUE(m.Negate());
  EXPECT_EQ(Elements(m), (V{-1, 2}));
  EXPECT_FALSE(CNumMatrix().Negate());

  // 0 and -5 are both raised to DBL_MIN, whose decimal logarithm is about -307.65, so their
  // results are equal and finite.
  CNumMatrix logs = Column({100, 0, -5, 1});
  EXPECT_TRUE(logs.LogBase(10));
  EXPECT_NEAR(logs.GetAt(0, 0), 2, 1e-15);
  EXPECT_NEAR(logs.GetAt(1, 0), -307.65, 0.01);
  EXPECT_EQ(logs.GetAt(2, 0), logs.GetAt(1, 0));
  EXPECT_EQ(logs.GetAt(3, 0), 0);
  CNumMatrix natural = Column({std::exp(2.0), 1});
  EXPECT_TRUE(natural.LogBase(std::exp(1.0)));
  EXPECT_NEAR(natural.GetAt(0, 0), 2, 1e-15);
  // NaN is refused along with bases up to 1 because LogBase tests !(base > 1.0); written as base
  // <= 1.0, the test would let NaN through.
  for (double refused : {1.0, 0.5, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
    CNumMatrix x = Column({1, 2});
    EXPECT_FALSE(x.LogBase(refused)) << refused;
    EXPECT_EQ(Elements(x), (V{1, 2}));
  }

  CNumMatrix magnitude = Scalar(-3);
  EXPECT_TRUE(magnitude.Abs());
  EXPECT_EQ(magnitude.GetAt(0, 0), 3);
  // The magnitude depends on the shape: a vector gives its length, sqrt(9 + 16) = 5, and a square
  // matrix its determinant, here 1*4 - 2*3 = -2.
  magnitude = Column({3, 4});
  EXPECT_TRUE(magnitude.Abs());
  EXPECT_EQ(Elements(magnitude), V{5});
  magnitude = Column({0, 0});
  EXPECT_TRUE(magnitude.Abs());
  EXPECT_EQ(Elements(magnitude), V{0});
  magnitude = MakeMatrix(2, 2, {1, 2, 3, 4});
  EXPECT_TRUE(magnitude.Abs());
  EXPECT_EQ(Elements(magnitude), V{-2});  // the determinant, sign and all
  // A matrix that is not square has no determinant, and here failure empties the operand, so a
  // caller cannot go on using the old value.
  magnitude = MakeMatrix(2, 3, {1, 2, 3, 4, 5, 6});
  EXPECT_FALSE(magnitude.Abs());
  EXPECT_FALSE(magnitude.IsValid());
}
