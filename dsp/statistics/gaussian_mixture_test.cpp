#include "dsp/statistics/gaussian_mixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Log values far below the range of doubles still give their log-sum and
// shares; so do values far above, and rows of unequal length are read with
// the stride.
TEST(GaussianMixtureTest, LogNormaliseWorksOutsideTheRangeOfDensities) {
  // Two rows of three observations, row k at k * 4.
  std::vector<double> values = {-1000, 0, 800, 99, -1001, 0, 800 - std::log(3.0), 99};
  std::vector<double> sums(3), work(6);
  LogNormalise(values.data(), 2, 3, 4, sums.data(), work.data());
  const double e = std::exp(-1.0);
  EXPECT_NEAR(sums[0], -1000 + std::log1p(e), 1e-12);
  EXPECT_NEAR(sums[1], std::log(2.0), 1e-15);
  EXPECT_NEAR(sums[2], 800 + std::log(4.0 / 3), 1e-12);
  EXPECT_NEAR(values[0], 1 / (1 + e), 1e-15);
  EXPECT_NEAR(values[4], e / (1 + e), 1e-15);
  EXPECT_NEAR(values[2], 0.75, 1e-12);
  EXPECT_EQ(values[3], 99);  // outside the rows
}

// One expectation step by hand: two components in one dimension.
TEST(GaussianMixtureTest, ExpectationMatchesTheDensities) {
  const double x[] = {-1, 0, 2};
  const double* columns[] = {x};
  SDiagonalMixture mixture{2, 1, {0, 2}, {1, 4}, {0.25, 0.75}};
  std::vector<double> resp(6), work(3);
  double logLikelihood = 0;
  ASSERT_EQ(MixtureExpectation(columns, 3, mixture, 1e-3, resp.data(), work.data(), logLikelihood),
            EExpectation::kDone);
  double want = 0;
  for (int i = 0; i < 3; ++i) {
    const double p0 = 0.25 * std::exp(-x[i] * x[i] / 2) / std::sqrt(2 * std::numbers::pi);
    const double p1 = 0.75 * std::exp(-(x[i] - 2) * (x[i] - 2) / 8) / std::sqrt(8 * std::numbers::pi);
    want += std::log(p0 + p1);
    EXPECT_NEAR(resp[i], p0 / (p0 + p1), 1e-14);
    EXPECT_NEAR(resp[3 + i], p1 / (p0 + p1), 1e-14);
  }
  EXPECT_NEAR(logLikelihood, want, 1e-12);
  mixture.m_variances[1] = 0;
  EXPECT_EQ(MixtureExpectation(columns, 3, mixture, 1e-3, resp.data(), work.data(), logLikelihood),
            EExpectation::kVarianceNotPositive);
}

}  // namespace
