/*
 * Checks each statistic kind, then covariance and correlation, against values worked out by hand.
 * Refused requests are covered as well, along with the rule that they leave the operand unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "shell/values/num_matrix.h"
#include "shell/values/num_matrix_test_support.h"

using V = std::vector<double>;

TEST(NumMatrixStatistics, EveryKindOverAllElements) {
  CNumMatrix data = MakeMatrix(2, 2, {3, 1, 1, 7});  // column order 3, 1, 1, 7
  CNumMatrix single(5.0);
  struct Case {
    const CNumMatrix& source;
    int kind;
    // For 3, 1, 1, 7 the sum is 12, the mean 3 and the variance 24 / 3 = 8. The value 1 occurs
    // twice, so kind 6 must report index 1 and not 2.
    double result;
  } cases[] = {
      {data, 0, 1},  {data, 1, 7},  {data, 2, 12}, {data, 3, 3},    {data, 4, 8}, {data, 5, std::sqrt(8.0)},
      {data, 6, 1},  // the first minimum in column order
      {data, 7, 3},   {single, 0, 5}, {single, 3, 5}, {single, 4, 0}, {single, 5, 0}, {single, 7, 0},
  };
  for (const Case& c : cases) {
    CNumMatrix result;
    EXPECT_TRUE(c.source.Statistic(result, c.kind)) << c.kind;
    EXPECT_EQ(Elements(result), V{c.result}) << c.kind;
  }
  CNumMatrix constant = MakeMatrix(3, 1, {2, 2, 2}), result;
  EXPECT_TRUE(constant.Statistic(result, 5));
  EXPECT_EQ(result.GetAt(0, 0), 0.0);
  EXPECT_FALSE(data.Statistic(result, 8));
  EXPECT_FALSE(data.Statistic(result, -1));
  EXPECT_FALSE(CNumMatrix().Statistic(result, 0));

  // The result may be the source itself.
  EXPECT_TRUE(data.Statistic(data, 2));
  EXPECT_EQ(Elements(data), V{12});
}

TEST(NumMatrixStatistics, CovarianceAndCorrelationOfTwoVectors) {
  CNumMatrix x = MakeMatrix(3, 1, {1, 2, 3});
  CNumMatrix y = MakeMatrix(3, 1, {2, 4, 7});
  CNumMatrix m(x);
  EXPECT_TRUE(m.CovarianceOrCorrelation(y, 0));
  // The means are 2 and 13/3, so the products of deviations are 7/3, 0 and 8/3; their sum 5
  // divided by 2 is 2.5.
  EXPECT_DOUBLE_EQ(m.GetAt(0, 0), 2.5);
  // The covariance replaced the contents of m, so the vector has to be restored before each
  // further call.
  m = x;
  EXPECT_TRUE(m.CovarianceOrCorrelation(y, 1));
  EXPECT_NEAR(m.GetAt(0, 0), 2.5 / std::sqrt(1.0 * 6.333333333333333), 1e-12);

  CNumMatrix flat = MakeMatrix(3, 1, {4, 4, 4});
  m = x;
  EXPECT_TRUE(m.CovarianceOrCorrelation(flat, 0));
  EXPECT_EQ(m.GetAt(0, 0), 0.0);
  // In turn: a constant vector has no correlation, kind 2 is unknown, the lengths differ, and a
  // scalar is not a vector.
  for (auto [other, kind] : {std::pair{flat, 1}, {y, 2}, {MakeMatrix(2, 1, {1, 2}), 0}, {CNumMatrix(1.0), 0}}) {
    m = x;
    EXPECT_FALSE(m.CovarianceOrCorrelation(other, kind));
    EXPECT_EQ(Elements(m), (V{1, 2, 3}));
  }
}
