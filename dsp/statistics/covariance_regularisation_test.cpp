/*
 * Checks the determinant, inverse and regularisation on matrices small enough to work out by hand.
 * Sizes 1, 2 and 3 are used because each takes a different path through the code, and both
 * settings of nonFiniteEnds are exercised.
 */
#include "dsp/statistics/covariance_regularisation.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

TEST(CovarianceRegularisation, DeterminantsOfEverySize) {
  const double one[] = {-2.5};
  const double two[] = {4, 1, 2, 3};  // columns (4, 1) and (2, 3)
  // Expanding along the middle row gives 3 * (2 * 1 - 1 * 1) = 3.
  const double three[] = {2, 0, 1, 0, 3, 0, 1, 0, 1};
  EXPECT_EQ(SquareDeterminant(one, 1), -2.5);
  EXPECT_EQ(SquareDeterminant(two, 2), 10.0);
  EXPECT_NEAR(SquareDeterminant(three, 3), 3.0, 1e-12);
  // The second column is twice the first, so the result comes from the singular case of the larger
  // sizes.
  const double singular[] = {1, 2, 3, 2, 4, 6, 0, 1, 5};
  EXPECT_EQ(SquareDeterminant(singular, 3), 0.0);
}

TEST(CovarianceRegularisation, InverseTimesMatrixIsTheIdentity) {
  for (const std::vector<double>& m :
       {std::vector<double>{4.0}, std::vector<double>{4, 1, 2, 3}, std::vector<double>{2, 0.5, 1, 0.5, 3, 0.2, 1, 0.2, 1}}) {
    const int d = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m.size()))));
    std::vector<double> inverse = m;
    ASSERT_TRUE(InvertSquare(inverse.data(), d));
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c) {
        double sum = 0.0;
        // Element (r, c) of the product: row r of m is read with a step of d, column c of the
        // inverse is contiguous.
        for (int k = 0; k < d; ++k) sum += m[static_cast<size_t>(k) * d + r] * inverse[static_cast<size_t>(c) * d + k];
        EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-12) << d;
      }
  }
  std::vector<double> singular = {1, 1, 1, 1};
  EXPECT_FALSE(InvertSquare(singular.data(), 2));
  // A refused inversion must leave its input as it was.
  EXPECT_EQ(singular, (std::vector<double>{1, 1, 1, 1}));
  double zero = 0.0;
  EXPECT_FALSE(InvertSquare(&zero, 1));
}

TEST(CovarianceRegularisation, GoodMatricesStayBadOnesGainADeterminant) {
  for (const bool nonFiniteEnds : {false, true}) {
    std::vector<double> good = {2, 0.5, 0.5, 1};
    EXPECT_TRUE(RegulariseCovariance(good.data(), 2, nonFiniteEnds));
    EXPECT_EQ(good, (std::vector<double>{2, 0.5, 0.5, 1}));
    std::vector<double> singular = {1, 1, 1, 1};
    EXPECT_TRUE(RegulariseCovariance(singular.data(), 2, nonFiniteEnds));
    EXPECT_GT(SquareDeterminant(singular.data(), 2), DBL_MIN);
    // The passes must keep the matrix exactly symmetric, hence no tolerance.
    EXPECT_EQ(singular[1], singular[2]);
    double variance = 0.0;
    EXPECT_TRUE(RegulariseCovariance(&variance, 1, nonFiniteEnds));
    EXPECT_GT(variance, DBL_MIN);
  }
}

TEST(CovarianceRegularisation, ANotANumberDeterminantDependsOnTheChoice) {
  std::vector<double> m = {NAN, 0, 0, 1};
  // NAN * 1 - 0 * 0 is NaN, which this setting accepts at once, so m is untouched and can serve
  // the next call. There the NaN survives the passes and the result is false.
  EXPECT_TRUE(RegulariseCovariance(m.data(), 2, true));
  EXPECT_TRUE(std::isnan(m[0]));
  EXPECT_FALSE(RegulariseCovariance(m.data(), 2, false));
}

}  // namespace
