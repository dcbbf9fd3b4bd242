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

// Two dimensions with a negative correlation against the closed form of the
// bivariate normal density.
TEST(GaussianMixtureTest, FullDensitiesMatchTheBivariateNormal) {
  const double x0[] = {0.5, -1, 3}, x1[] = {0, 2, -1};
  const double* columns[] = {x0, x1};
  const double weights[] = {0.4, 0.6}, means[] = {0, 0, 1, -1};
  // Component 0: variances 2 and 1, covariance -0.5; component 1: identity.
  const double covariances[] = {2, -0.5, -0.5, 1, 1, 0, 0, 1};
  std::vector<double> out(6);
  ASSERT_TRUE(FullMixtureLogDensities(columns, 3, 2, 2, weights, means, covariances, out.data()));
  for (int i = 0; i < 3; ++i) {
    const double det = 2 * 1 - 0.25;
    const double q = (1 * x0[i] * x0[i] + 2 * x1[i] * x1[i] + 2 * 0.5 * x0[i] * x1[i]) / det;
    EXPECT_NEAR(out[i], std::log(0.4 / (2 * std::numbers::pi * std::sqrt(det))) - q / 2, 1e-12);
    const double r = (x0[i] - 1) * (x0[i] - 1) + (x1[i] + 1) * (x1[i] + 1);
    EXPECT_NEAR(out[3 + i], std::log(0.6 / (2 * std::numbers::pi)) - r / 2, 1e-12);
  }
  const double singular[] = {1, 1, 1, 1, 1, 0, 0, 1};
  EXPECT_FALSE(FullMixtureLogDensities(columns, 3, 2, 2, weights, means, singular, out.data()));
}

// The weighted covariance keeps a negative off-diagonal element and floors
// only the diagonal.
TEST(GaussianMixtureTest, FullCovarianceFloorsOnlyTheDiagonal) {
  const double x0[] = {0, 1, 2, 100}, x1[] = {2, 1, 0, 100};
  const double* columns[] = {x0, x1};
  const double resp[] = {1, 1, 1, 0}, mean[] = {1, 1};
  double covariance[4];
  ASSERT_TRUE(MixtureFullCovariance(columns, 4, 2, resp, mean, 0.0, covariance));
  // The members lie on a line: singular, so the result is regularised.
  EXPECT_LT(covariance[1], 0.0);
  EXPECT_EQ(covariance[1], covariance[2]);
  EXPECT_GT(covariance[0] * covariance[3] - covariance[1] * covariance[2], 0.0);
  const double y1[] = {0, 0.5, 2, 100};
  const double* spread[] = {x0, y1};
  const double m2[] = {1, 2.5 / 3};
  ASSERT_TRUE(MixtureFullCovariance(spread, 4, 2, resp, m2, 10.0, covariance));
  EXPECT_EQ(covariance[0], 10.0);
  EXPECT_NEAR(covariance[1], (0 * 0 + 1 * 0.5 + 2 * 2) / 3.0 - m2[0] * m2[1], 1e-12);
  const double none[] = {0, 0, 0, 0};
  EXPECT_FALSE(MixtureFullCovariance(columns, 4, 2, none, mean, 0.0, covariance));
}

}  // namespace
