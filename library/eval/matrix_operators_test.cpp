/*
 * Runs the matrix operators through tables of cases, each naming an operator, two operands and the
 * marker flag that selects the element-wise or guarded form. An operator writes its result into
 * its left operand and returns whether it accepted the pair, so the tests hand it a copy and then
 * inspect that copy. One test checks shapes and values of accepted pairs, one checks that a
 * refusal leaves the left operand as it was, and one passes empty operands to a list of operators.
 * Elements flattens matrices so that they compare as plain vectors.
 */
#include "library/eval/matrix_operators.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "library/eval/fake_eval_resolver.h"

namespace matrix_operators_test {

// The arguments fill column after column: Matrix2x2(1, 2, 3, 4) has the rows 1 3 and 2 4.
CNumMatrix Matrix2x2(double a, double b, double c, double d) {
  CNumMatrix matrix(2, 2);
  *matrix.GetElementPtr(0, 0) = a;
  *matrix.GetElementPtr(1, 0) = b;
  *matrix.GetElementPtr(0, 1) = c;
  *matrix.GetElementPtr(1, 1) = d;
  return matrix;
}

// Flattens in the same column order, so k = 2 of a 2 x 2 matrix is row 0, column 1. With no
// elements the loop body never runs, and a row count of 0 is never a divisor.
std::vector<double> Elements(const CNumMatrix& matrix) {
  std::vector<double> values;
  for (int k = 0; k < matrix.GetElementCount(); ++k)
    values.push_back(matrix.GetAt(k % matrix.GetRows(), k / matrix.GetRows()));
  return values;
}

// The guarded division is expected to give this finite value, not an infinity, even for 0 / 0.
constexpr double kHuge = DBL_MAX;

// Pairs of cases differ in the marker alone where it matters: {1, 2} times {3, 4} is {3, 8} with
// it and 1*3 + 2*4 = 11 without. The marked power truncates the exponent for a negative base, so
// -8 to the 0.5 becomes -8 to the 0, which is 1.
TEST(MatrixOperatorsTest, ResultsByShapeAndMarker) {
  const struct {
    const char* m_pszName;
    MatrixOperator m_pfnOp;
    CNumMatrix m_Left;
    CNumMatrix m_Right;
    bool m_bMarker;
    int m_nRows;
    // In the order of Elements and compared exactly, so a new case needs results that a double
    // holds without rounding.
    std::vector<double> m_expected;
  } kCases[] = {
      {"marked product", OpMultiply, MakeVector({1, 2}), MakeVector({3, 4}), true, 2, {3, 8}},
      {"dot product", OpMultiply, MakeVector({1, 2}), MakeVector({3, 4}), false, 1, {11}},
      {"marked product of matrices", OpMultiply, Matrix2x2(1, 2, 3, 4), Matrix2x2(2, 2, 2, 2), true, 2, {2, 4, 6, 8}},
      {"marked product falls back", OpMultiply, CNumMatrix(2.0), MakeVector({3, 4}), true, 2, {6, 8}},
      {"guarded 1 / 0", OpDivide, CNumMatrix(1.0), CNumMatrix(0.0), true, 1, {kHuge}},
      {"guarded 0 / 0", OpDivide, CNumMatrix(0.0), CNumMatrix(0.0), true, 1, {kHuge}},
      {"guarded by tiny divisors",
       OpDivide,
       MakeVector({-1, 1, 6}),
       MakeVector({-1e-39, 1e-39, 2}),
       true,
       3,
       {kHuge, kHuge, 3}},
      {"scalar over a vector", OpDivide, CNumMatrix(2.0), MakeVector({1, 4, 0}), true, 3, {2, 0.5, kHuge}},
      {"vector over a scalar", OpDivide, MakeVector({2, 4}), CNumMatrix(2.0), true, 2, {1, 2}},
      {"remainder", OpModulus, CNumMatrix(7.0), CNumMatrix(3.0), false, 1, {1}},
      {"remainder keeps the dividend's sign", OpModulus, MakeVector({-7, 7.5}), CNumMatrix(-3.0), false, 2, {-1, 1.5}},
      {"remainder with marker", OpModulus, CNumMatrix(7.0), CNumMatrix(3.0), true, 1, {1}},
      {"negative base, truncated exponent", OpPower, CNumMatrix(-8.0), CNumMatrix(0.5), true, 1, {1}},
      {"zero base", OpPower, CNumMatrix(0.0), CNumMatrix(0.0), true, 1, {0}},
      {"zero exponent", OpPower, CNumMatrix(2.0), CNumMatrix(0.0), true, 1, {1}},
      {"scalar base spread", OpPower, CNumMatrix(2.0), MakeVector({1, 3}), true, 2, {2, 8}},
      {"vector by scalar", OpPower, MakeVector({2, -3}), CNumMatrix(2.0), true, 2, {4, 9}},
      {"vector by vector", OpPower, MakeVector({2, 3}), MakeVector({3, 2}), true, 2, {8, 9}},
      {"matrix power", OpPower, Matrix2x2(1, 1, 1, 0), CNumMatrix(2.0), false, 2, {2, 1, 1, 1}},
      {"sum ignores the marker", OpAdd, MakeVector({1, 2}), CNumMatrix(1.0), true, 2, {2, 3}},
      {"whole-matrix comparison", OpLess, MakeVector({1, 2}), MakeVector({2, 3}), true, 1, {1}},
      {"equality of different shapes", OpEqual, MakeVector({1, 1}), CNumMatrix(1.0), false, 1, {0}},
      {"logical and", OpAnd, MakeVector({0, 1}), CNumMatrix(2.0), false, 1, {1}},
      {"logical or", OpOr, CNumMatrix(0.0), CNumMatrix(0.0), false, 1, {0}},
  };
  for (const auto& c : kCases) {
    // The table is const and the operator overwrites its left operand, hence the copy.
    CNumMatrix left(c.m_Left);
    ASSERT_TRUE(c.m_pfnOp(left, c.m_Right, c.m_bMarker)) << c.m_pszName;
    // Checked apart from the values, because flattening loses the shape: 2 x 2 and 4 x 1 give the
    // same list.
    EXPECT_EQ(left.GetRows(), c.m_nRows) << c.m_pszName;
    EXPECT_EQ(Elements(left), c.m_expected) << c.m_pszName;
  }
}

// A caller may go on using the left operand after a refusal, so an operator has to test shapes and
// divisors before it writes its first element.
TEST(MatrixOperatorsTest, RefusalsLeaveTheLeftOperand) {
  const struct {
    const char* m_pszName;
    MatrixOperator m_pfnOp;
    CNumMatrix m_Left;
    CNumMatrix m_Right;
    bool m_bMarker;
  } kCases[] = {
      {"plain division by zero", OpDivide, CNumMatrix(1.0), CNumMatrix(0.0), false},
      {"remainder by zero", OpModulus, MakeVector({7, 8}), CNumMatrix(0.0), false},
      {"remainder by a vector", OpModulus, MakeVector({7, 8}), MakeVector({2, 3}), false},
      {"marked and", OpAnd, CNumMatrix(1.0), CNumMatrix(1.0), true},
      {"marked or", OpOr, CNumMatrix(1.0), CNumMatrix(1.0), true},
      {"marked product of other shapes", OpMultiply, MakeVector({1, 2}), MakeVector({1, 2, 3}), true},
      {"marked quotient of other shapes", OpDivide, MakeVector({1, 2}), MakeVector({1, 2, 3}), true},
      {"marked power of other shapes", OpPower, MakeVector({1, 2}), MakeVector({1, 2, 3}), true},
  };
  for (const auto& c : kCases) {
    CNumMatrix left(c.m_Left);
    EXPECT_FALSE(c.m_pfnOp(left, c.m_Right, c.m_bMarker)) << c.m_pszName;
    // Compared with the table's own entry, which the operator never touched.
    EXPECT_EQ(Elements(left), Elements(c.m_Left)) << c.m_pszName;
  }
}

// An empty operand is no value: every operator refuses it, marked or not.
TEST(MatrixOperatorsTest, EmptyOperandsAreRefused) {
  // Listed by hand: a new operator is covered here only once it is added.
  const MatrixOperator kOperators[] = {OpAdd,   OpSubtract, OpMultiply,    OpDivide,        OpModulus,
                                       OpPower, OpAnd,      OpOr,          OpEqual,         OpNotEqual,
                                       OpLess,  OpGreater,  OpLessOrEqual, OpGreaterOrEqual};
  for (MatrixOperator op : kOperators) {
    for (bool marker : {false, true}) {
      // Built anew in each round, since the operator is free to write to its left operand.
      CNumMatrix empty;
      EXPECT_FALSE(op(empty, CNumMatrix(1.0), marker));
      EXPECT_FALSE(empty.IsValid());
      // Now the left side is valid, so the refusal can come only from the right one.
      CNumMatrix scalar(2.0);
      EXPECT_FALSE(op(scalar, CNumMatrix(), marker));
      CNumMatrix bothEmpty;
      EXPECT_FALSE(op(bothEmpty, CNumMatrix(), marker));
    }
  }
}

}  // namespace
