/*
 * Checks CSymFir against a direct sum over all taps, built from the coefficients the filter itself
 * reports. Short arrays exercise the handling of missing neighbours, a long one the lane-wise sum,
 * and a series of designs the growth of the arrays. Comparisons of filtered values allow a small
 * tolerance because the order of additions differs.
 */
#include "dsp/numeric/sym_fir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Gain at 0 Hz: the sum of all 2N + 1 taps.
double DcGain(const CSymFir& fir) {
  double sum = 0.0;
  // Taps are stored from the centre, so each one but c[0] counts twice.
  for (int k = -fir.GetHalfLength(); k <= fir.GetHalfLength(); ++k) sum += fir.GetCoefficients()[std::abs(k)];
  return sum;
}

TEST(SymFirTest, ApplyAtTreatsSamplesOutsideTheArrayAsZero) {
  CSymFir fir(4);
  double unfiltered, filtered;
  const double x[] = {1.0, -2.0, 0.5, 3.0, 4.0, -1.0, 0.25};
  fir.ApplyAt(x, 7, 3, &unfiltered, &filtered);  // not designed yet: passes through
  EXPECT_EQ(filtered, 3.0);

  ASSERT_TRUE(fir.DesignKaiser(0.01, 1.0, 0.1, 0.3));
  const int n = fir.GetHalfLength();
  ASSERT_EQ(n, 6);  // 1 + trunc(32.05 / 28.72 / 0.2)
  const double* c = fir.GetCoefficients();
  // Half length 6 on 7 samples leaves no inner sample, so the edge path computes all of these;
  // positions -1 and 7 lie outside the array themselves.
  for (int i = -1; i <= 7; ++i) {
    double expected = 0.0;
    for (int j = i - n; j <= i + n; ++j) {
      if (j >= 0 && j < 7) expected += c[std::abs(j - i)] * x[j];
    }
    fir.ApplyAt(x, 7, i, &unfiltered, &filtered);
    EXPECT_NEAR(filtered, expected, 1e-15) << i;
    EXPECT_EQ(unfiltered, i >= 0 && i < 7 ? x[i] : 0.0);
  }
}

TEST(SymFirTest, ApplyAtInsideTheArrayMatchesThePlainSum) {
  // Half length 37: the inner samples take the pairwise sum in lanes.
  CSymFir fir(10);
  ASSERT_TRUE(fir.DesignKaiser(0.001, 1000.0, 100.0, 150.0));
  const int n = fir.GetHalfLength();
  std::vector<double> x(200);
  for (size_t j = 0; j < x.size(); ++j) x[j] = std::sin(0.37 * static_cast<double>(j * j));
  const double* c = fir.GetCoefficients();
  // Samples 37 to 162 take the inner path and those on either side the edge path, so the change
  // between them is covered too.
  for (int i = 30; i < 170; ++i) {
    double expected = 0.0, unfiltered = 0.0, filtered = 0.0;
    for (int j = std::max(i - n, 0); j <= std::min(i + n, 199); ++j)
      expected += c[std::abs(j - i)] * x[static_cast<size_t>(j)];
    fir.ApplyAt(x.data(), 200, i, &unfiltered, &filtered);
    ASSERT_NEAR(filtered, expected, 1e-13) << i;
  }
}

TEST(SymFirTest, GrowsOnlyForLongerDesigns) {
  CSymFir fir(10);
  ASSERT_TRUE(fir.DesignKaiser(0.001, 1000.0, 100.0, 150.0));
  EXPECT_EQ(fir.GetHalfLength(), 37);
  // This is 2 * 37 + 1. The shorter design below keeps it, and the third must rebuild the long
  // filter in the same arrays.
  EXPECT_EQ(fir.GetCapacity(), 75);
  ASSERT_TRUE(fir.DesignKaiser(0.01, 1.0, 0.1, 0.3));
  EXPECT_EQ(fir.GetCapacity(), 75);
  ASSERT_TRUE(fir.DesignKaiser(0.001, 1000.0, 100.0, 150.0));
  EXPECT_NEAR(DcGain(fir), 1.0, 0.0015);
}

}  // namespace
