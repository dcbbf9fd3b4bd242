/*
 * Checks truth values, logical operators and comparisons, including empty, null, NaN and
 * differently sized operands. A helper applies an operator to a copy of the left operand and folds
 * its two outputs, success and scalar result, into one number, so that plain tables can list the
 * expectations.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

namespace {

using Comparison = bool (CNumMatrix::*)(const CNumMatrix*);

// The scalar result, -1 for a failed comparison (which leaves left as it was).
double Compare(Comparison op, const CNumMatrix& left, const CNumMatrix* right) {
  // Working on a copy keeps the operands intact, since the table rows refer to the same few
  // matrices.
  CNumMatrix m(left);
  if (!(m.*op)(right)) {
    EXPECT_EQ(Elements(m), Elements(const_cast<CNumMatrix&>(left)));
    // -1 cannot be mistaken for an answer, because a computed result is 1 or 0.
    return -1;
  }
  EXPECT_TRUE(m.IsScalar());
  return m.GetAt(0, 0);
}

}  // namespace

TEST(NumMatrixLogic, TruthIsAnyNonZeroElement) {
  EXPECT_FALSE(MakeMatrix(2, 1, {0, 0}).IsAnyNonZero());
  EXPECT_TRUE(MakeMatrix(2, 1, {0, 3}).IsAnyNonZero());
  EXPECT_TRUE(CNumMatrix(std::nan("")).IsAnyNonZero());
  EXPECT_FALSE(CNumMatrix().IsAnyNonZero());
  // An empty matrix has no non-zero element, so it is all zero, yet LogicalNot below refuses it.
  EXPECT_TRUE(CNumMatrix().IsAllZero());

  CNumMatrix zeros = MakeMatrix(2, 1, {0, 0}), some = MakeMatrix(2, 1, {0, 3});
  EXPECT_TRUE(zeros.LogicalNot());
  EXPECT_EQ(Elements(zeros), V{1});
  EXPECT_TRUE(some.LogicalNot());
  EXPECT_EQ(Elements(some), V{0});
  EXPECT_FALSE(CNumMatrix().LogicalNot());
}

TEST(NumMatrixLogic, AndOrGiveOneOrZero) {
  CNumMatrix yes(2.0), no(0.0), empty;
  struct Case {
    Comparison op;
    const CNumMatrix& left;
    const CNumMatrix* right;
    // An invalid operand gives -1 even where the other would settle the matter: false AND empty
    // fails instead of giving 0, and true OR null fails instead of giving 1.
    double result;
  } cases[] = {
      {&CNumMatrix::LogicalAnd, yes, &yes, 1},   {&CNumMatrix::LogicalAnd, yes, &no, 0},
      {&CNumMatrix::LogicalAnd, no, &yes, 0},    {&CNumMatrix::LogicalOr, no, &yes, 1},
      {&CNumMatrix::LogicalOr, no, &no, 0},      {&CNumMatrix::LogicalOr, yes, &no, 1},
      {&CNumMatrix::LogicalAnd, no, &empty, -1}, {&CNumMatrix::LogicalOr, yes, nullptr, -1},
      {&CNumMatrix::LogicalOr, empty, &yes, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Compare(c.op, c.left, c.right), c.result);
}

TEST(NumMatrixLogic, ComparisonsOverAllElements) {
  // Against {1, 2}, mixed is lower in its first element and higher in its second, so no ordering
  // holds for all pairs.
  CNumMatrix small = MakeMatrix(2, 1, {1, 2}), big = MakeMatrix(2, 1, {3, 4}), mixed = MakeMatrix(2, 1, {0, 5});
  CNumMatrix scalar(1.0), empty;
  // NaN is unequal to itself, so even comparing this matrix with itself must give 0.
  CNumMatrix nan = MakeMatrix(2, 1, {1, std::nan("")});
  struct Case {
    const char* name;
    Comparison op;
    const CNumMatrix& left;
    const CNumMatrix* right;
    // A size mismatch gives 0 for equal and 1 for not equal, but -1 for an ordering, which has no
    // answer then.
    double result;
  } cases[] = {
      {"equal", &CNumMatrix::IsEqual, small, &small, 1},
      {"equal differs", &CNumMatrix::IsEqual, small, &big, 0},
      {"equal other size", &CNumMatrix::IsEqual, small, &scalar, 0},
      {"not equal other size", &CNumMatrix::IsNotEqual, small, &scalar, 1},
      {"not equal same", &CNumMatrix::IsNotEqual, small, &small, 0},
      {"NaN is unequal to itself", &CNumMatrix::IsEqual, nan, &nan, 0},
      {"greater", &CNumMatrix::IsGreater, big, &small, 1},
      {"greater for some only", &CNumMatrix::IsGreater, mixed, &small, 0},
      {"greater other size", &CNumMatrix::IsGreater, small, &scalar, -1},
      {"less", &CNumMatrix::IsLess, small, &big, 1},
      {"less or equal", &CNumMatrix::IsLessOrEqual, small, &small, 1},
      {"greater or equal", &CNumMatrix::IsGreaterOrEqual, small, &mixed, 0},
      {"empty", &CNumMatrix::IsEqual, empty, &small, -1},
      {"missing", &CNumMatrix::IsLess, small, nullptr, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(Compare(c.op, c.left, c.right), c.result) << c.name;
}
