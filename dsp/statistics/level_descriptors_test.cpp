/*
 * Checks the level descriptors against hand-worked figures, a long double reference and a full
 * sort. Small inputs pin the edge cases: empty arrays, NaN, constant data and single values. One
 * large test uses a million points far from zero, with tolerances derived from the rounding error
 * of a pairwise mean, so it fails if the sums lose accuracy. The quantile tests share a scratch
 * vector between calls, and CompareDoubles supplies the sorted order that selection must
 * reproduce.
 */
#include "dsp/statistics/level_descriptors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "dsp/vec/reference.h"

namespace {

// The whole vector is compared with ==, so a NaN left in place would fail, since NaN equals
// nothing.
TEST(LevelDescriptorsTest, DecibelsFloorAtZero) {
  std::vector<double> x = {0.0, 0.5, 1.0, 10.0, NAN, 100.0};
  AmplitudesToDecibels(x.data(), static_cast<int>(x.size()), 1.0);
  EXPECT_EQ(x, (std::vector<double>{0, 0, 0, 20, 0, 40}));
  AmplitudesToDecibels(x.data(), 0, 1.0);  // nothing happens

  const std::vector<double> ones(8, 2.0);
  // The root of the summed squares is sqrt(8 * 4), and divided by ref 2 that is sqrt(8), so the
  // level is 20 log10(sqrt(8)) = 10 log10(8).
  EXPECT_NEAR(BandLevelDecibels(ones.data(), 8, 2.0), 10.0 * std::log10(8.0), 1e-12);
  const std::vector<double> zeros(4, 0.0);
  EXPECT_EQ(BandLevelDecibels(zeros.data(), 4, 1.0), 0.0);
  // With no values the sum is 0 and its logarithm minus infinity, which the floor turns into 0.
  EXPECT_EQ(BandLevelDecibels(zeros.data(), 0, 1.0), 0.0);
}

TEST(LevelDescriptorsTest, RegressionAndCorrelation) {
  const std::vector<double> x = {1, 2, 3, 4, 5}, y = {3, 5, 7, 9, 11};
  const SRegression line = LinearRegression(x.data(), y.data(), 5);
  EXPECT_NEAR(line.m_dSlope, 2.0, 1e-12);
  EXPECT_NEAR(line.m_dIntercept, 1.0, 1e-12);
  EXPECT_NEAR(line.m_dCorrelation, 1.0, 1e-12);
  EXPECT_NEAR(line.m_dResidual, 0.0, 1e-12);
  const std::vector<double> flat = {2, 2, 2, 2, 2};
  // Every x equals the mean 2 exactly, so sxx and sxy are both 0 and the slope is 0 / 0.
  EXPECT_FALSE(std::isfinite(LinearRegression(flat.data(), y.data(), 5).m_dSlope));

  // Starts at -1, a value not found in y, so a copy that did not happen would show.
  std::vector<double> reference(5, -1.0);
  EXPECT_EQ(CorrelateWithReference(y.data(), reference.data(), 5, true), 0.0);
  EXPECT_EQ(reference, y);
  // The first is 2 y and the second falls as y rises, giving r = 1 and r = -1. The second result
  // also needs the reference to be still y after the call before it.
  const std::vector<double> scaled = {6, 10, 14, 18, 22}, falling = {5, 4, 3, 2, 1};
  EXPECT_NEAR(CorrelateWithReference(scaled.data(), reference.data(), 5, false), 1.0, 1e-12);
  EXPECT_NEAR(CorrelateWithReference(falling.data(), reference.data(), 5, false), -1.0, 1e-12);
}

// A line, means and moments of 10^6 points whose x lie far from 0 with small
// parts: within a few roundings of the exact figures made in long double.
// Means added from left to right lost the parts, and the slope from them
// missed by a factor.
TEST(LevelDescriptorsTest, RegressionOfValuesFarFromZeroKeepsTheirSmallParts) {
  using vec::reference::ExactSum;
  constexpr size_t n = 1000000;
  const double eps = std::numeric_limits<double>::epsilon();
  // Doubles near 1e8 are about 1.5e-8 apart and near 1e15 they are 0.125 apart, so the random
  // parts still span thousands of steps in both cases.
  for (const auto& [offset, part] : {std::pair{1e8, 1e-3}, std::pair{1e15, 1e3}}) {
    SCOPED_TRACE(offset);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> parts(0.0, part);
    std::vector<double> x(n), y(n);
    for (size_t i = 0; i < n; ++i) {
      x[i] = offset + parts(random);
      // Built from the stored x[i], already rounded, so the rounding of x adds no scatter to y.
      // The true slope is close to 2, with noise a tenth as wide as the parts.
      y[i] = 3 + 2 * (x[i] - offset) + parts(random) / 10;
    }
    // The means stay in long double: an error d in the mean would add n d^2 to the sum of squares
    // taken about it.
    const long double mx = ExactSum(n, [&x](size_t i) { return x[i]; }) / n;
    const long double my = ExactSum(n, [&y](size_t i) { return y[i]; }) / n;
    const long double sxx = ExactSum(n, [&x, mx](size_t i) { return (x[i] - mx) * (x[i] - mx); });
    const long double syy = ExactSum(n, [&y, my](size_t i) { return (y[i] - my) * (y[i] - my); });
    const long double sxy = ExactSum(n, [&x, &y, mx, my](size_t i) { return (x[i] - mx) * (y[i] - my); });
    const long double slope = sxy / sxx;
    const long double residual =
        std::sqrt(ExactSum(n, [&x, &y, slope, mx, my](size_t i) {
                    // The centred form of the residual avoids the intercept, which is about -2
                    // times the offset and would cancel against slope times x.
                    const long double e = y[i] - my - slope * (x[i] - mx);
                    return e * e;
                  }) / n);
    // The mean of x within (log2 n + 26) roundings of the offset; its error
    // squared enters sxx, and the slope errs as sxx does.
    const double meanBound = (26 + std::log2(n)) * eps * offset;
    // Turns the relative error of sxx into one of the slope, with a factor 4 to spare. For offset
    // 1e8 the mean bound is about 1e-6, which adds about 1e-6 to an sxx near 0.083, so the slope
    // may miss by about 1e-4.
    const double slopeBound =
        4 * static_cast<double>(slope) * (meanBound * meanBound * n + 50 * eps * static_cast<double>(sxx)) /
        static_cast<double>(sxx);
    const SRegression line = LinearRegression(x.data(), y.data(), static_cast<int>(n));
    EXPECT_NEAR(line.m_dSlope, static_cast<double>(slope), slopeBound);
    EXPECT_NEAR(line.m_dCorrelation, static_cast<double>(sxy / std::sqrt(sxx * syy)), 1e-7);
    // The line's value at x, far from 0, rounds by eps offset slope.
    EXPECT_NEAR(line.m_dResidual, static_cast<double>(residual), 1e-3 * static_cast<double>(residual));

    // The weighted means and deviations of the same values, every weight 1.
    const std::vector<double> ones(n, 1.0);
    const long double sigma = std::sqrt(sxx / n);
    // A mean off by d turns sigma into sqrt(sigma^2 + d^2), about sigma + d^2 / (2 sigma); the
    // first term allows twice that, the second covers rounding in the sum.
    const double sigmaBound = meanBound * meanBound / static_cast<double>(sigma) + 50 * eps * static_cast<double>(sigma);
    const SMoments moments = SpectralMoments(ones.data(), x.data(), static_cast<int>(n), static_cast<double>(n));
    EXPECT_NEAR(WeightedMean(ones.data(), x.data(), static_cast<int>(n), static_cast<double>(n)),
                static_cast<double>(mx), meanBound);
    EXPECT_NEAR(moments.m_dCentroid, static_cast<double>(mx), meanBound);
    // The spread is sigma over the centroid, so its tolerance shrinks by the offset as well.
    EXPECT_NEAR(moments.m_dSpread, static_cast<double>(sigma / mx), sigmaBound / offset);
    EXPECT_NEAR(StandardDeviation(x.data(), static_cast<int>(n)), static_cast<double>(sigma), sigmaBound);
  }
}

TEST(LevelDescriptorsTest, MomentsAndDeviations) {
  // Weights 1, 2, 1 on 100, 200, 300 Hz: centroid 200, sd sqrt(5000).
  const std::vector<double> a = {1, 2, 1}, f = {100, 200, 300};
  EXPECT_NEAR(WeightedMean(a.data(), f.data(), 3, 4.0), 200.0, 1e-12);
  EXPECT_NEAR(RelativeSpread(a.data(), f.data(), 3, 200.0, 4.0), std::sqrt(5000.0) / 200.0, 1e-12);
  const SMoments m = SpectralMoments(a.data(), f.data(), 3, 4.0);
  EXPECT_NEAR(m.m_dCentroid, 200.0, 1e-12);
  EXPECT_NEAR(m.m_dSpread, std::sqrt(5000.0) / 200.0, 1e-12);
  EXPECT_NEAR(m.m_dSkewness, 0.0, 1e-12);
  // The centroid is 125, with three weights at -25 and one at 75. The third moment is 375000 / 4
  // and sd about 43.3, so the skewness is near 1.15: the long tail lies above.
  const std::vector<double> skewed = {3, 1, 0};
  EXPECT_GT(SpectralMoments(skewed.data(), f.data(), 3, 4.0).m_dSkewness, 0.0);

  const std::vector<double> constant(6, 3.5);
  // Exact equality holds because 6 * 3.5 = 21 and 21 / 6 are exact in binary, leaving every
  // deviation 0.
  EXPECT_EQ(StandardDeviation(constant.data(), 6), 0.0);
  const std::vector<double> two = {1, 3};
  EXPECT_NEAR(StandardDeviation(two.data(), 2), 1.0, 1e-12);

  // One window of three around the middle value: 5 - (0 + 5 + 1) / 3.
  const std::vector<double> x = {0, 5, 1, 7};
  // One full window fits in three values, but the last one is left out, so nothing is summed.
  EXPECT_EQ(CentreDeviationSum(x.data(), 3, 1), 0.0);
  EXPECT_NEAR(CentreDeviationSum(x.data(), 4, 1), 5.0 - 2.0, 1e-12);
}

// m_dWant is the value at position n times m_dFraction in ascending order, whatever the order of
// m_values.
struct SQuantileCase {
  std::vector<double> m_values;
  double m_dFraction;
  double m_dWant;
};

TEST(LevelDescriptorsTest, QuantilesTakeThePositionNTimesP) {
  std::vector<double> ramp(20);
  for (int i = 0; i < 20; ++i) ramp[static_cast<size_t>(i)] = 19.0 - i;  // descending: order does not matter
  const SQuantileCase cases[] = {
      {ramp, 0.05, 1.0},            // s[1]
      {ramp, 0.95, 19.0},           // s[19], the maximum
      {ramp, 0.5, 10.0},            // s[10]
      {ramp, 0.525, 10.5},          // halfway between s[10] and s[11]
      {{4.0}, 0.01, 4.0},           // one value
      {{4.0}, 0.99, 4.0},
      {{2, 2, 2, 2}, 0.3, 2.0},     // all equal
      {{1, NAN, 3, 2}, 0.25, 2.0},  // NaN last: s = 1 2 3 NaN, s[1]
  };
  // Shared by inputs of 20, 1, 4 and then 101 values, so leftovers from an earlier call must not
  // affect a later result.
  std::vector<double> scratch;
  for (const SQuantileCase& c : cases) {
    const std::vector<double> before = c.m_values;
    EXPECT_DOUBLE_EQ(SortedQuantile(c.m_values.data(), static_cast<int>(c.m_values.size()), c.m_dFraction, scratch),
                     c.m_dWant)
        << c.m_dFraction;
    EXPECT_EQ(c.m_values.size(), before.size());
  }
  // Against a full sort on random data, several fractions at once.
  std::mt19937 random(3);
  std::vector<double> x(101);
  for (double& v : x) v = static_cast<double>(random() % 1000);
  const std::vector<double> keep = x;
  std::vector<double> sorted = x;
  std::qsort(sorted.data(), sorted.size(), sizeof(double), CompareDoubles);
  // On 101 values these fall at 5.05, 25.25, 95.95 and 99.99, so each one interpolates and k + 1
  // reaches at most 100, the last index.
  const double fractions[] = {0.05, 0.25, 0.95, 0.99};
  double got[4];
  SortedQuantiles(x.data(), 101, fractions, got, scratch);
  for (int j = 0; j < 4; ++j) {
    const double t = 101 * fractions[j];
    const int k = static_cast<int>(t);
    EXPECT_DOUBLE_EQ(got[j], sorted[static_cast<size_t>(k)] + (sorted[static_cast<size_t>(k) + 1] - sorted[static_cast<size_t>(k)]) * (t - k));
  }
  EXPECT_EQ(x, keep);
}

// NaN must equal itself and follow numbers from either side; otherwise qsort would get a
// contradictory order.
TEST(LevelDescriptorsTest, CompareDoublesPutsNanLast) {
  const double one = 1.0, two = 2.0, nan = NAN;
  EXPECT_EQ(CompareDoubles(&one, &two), -1);
  EXPECT_EQ(CompareDoubles(&two, &one), 1);
  EXPECT_EQ(CompareDoubles(&one, &one), 0);
  EXPECT_EQ(CompareDoubles(&nan, &one), 1);
  EXPECT_EQ(CompareDoubles(&one, &nan), -1);
  EXPECT_EQ(CompareDoubles(&nan, &nan), 0);
}

TEST(LevelDescriptorsTest, SoftStepRisesBetweenItsLimits) {
  // With c = 0.05 the curve still rises, from 0.05 at a to 0.95 at b, because values of c below
  // 0.5 swap the two ends.
  EXPECT_NEAR(SoftStep(2.0, 2.0, 6.0, 0.05), 0.05, 1e-12);
  EXPECT_NEAR(SoftStep(4.0, 2.0, 6.0, 0.05), 0.5, 1e-12);
  EXPECT_NEAR(SoftStep(6.0, 2.0, 6.0, 0.05), 0.95, 1e-12);
  EXPECT_NEAR(SoftStep(6.0, 2.0, 6.0, 0.9), 0.9, 1e-12);
  // Beyond b the step goes on towards 1: here u = 48 and the result is about 0.999.
  EXPECT_GT(SoftStep(100.0, 2.0, 6.0, 0.05), 0.99);
}

}  // namespace
