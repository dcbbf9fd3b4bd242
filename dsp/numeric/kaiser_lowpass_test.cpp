/*
 * Checks the Kaiser design by the frequency response it produces, by the window's end value, and
 * by its refusal of unusable parameters. The refusals are also followed into CSymFir and
 * CFirDelayLine, which take the same four parameters.
 */
#include "dsp/numeric/kaiser_lowpass.h"
#include <numbers>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/numeric/bessel_i0.h"
#include "dsp/numeric/fir_delay_line.h"
#include "dsp/numeric/sym_fir.h"

namespace {

// Magnitude of the zero-phase response at f (units of the rate).
double Response(const double* c, int halfLength, double f, double rate) {
  // The taps are symmetric, so c[k] and c[-k] together add 2 c[k] cos(2 pi f k / rate) and the sum
  // stays real.
  double sum = c[0];
  for (int k = 1; k <= halfLength; ++k) sum += 2.0 * c[k] * std::cos(2.0 * std::numbers::pi * f / rate * k);
  return std::fabs(sum);
}

TEST(KaiserLowpassTest, MeetsTheRippleInPassAndStopBand) {
  const int n = KaiserHalfLength(0.001, 1000.0, 100.0, 150.0);
  EXPECT_EQ(n, 37);
  std::vector<double> window(n + 1), ideal(n + 1), c(n + 1);
  DesignKaiserLowpass(0.001, 1000.0, 100.0, 150.0, n, window.data(), ideal.data(), c.data());
  // The bound is half as wide again as the design ripple of 0.001, because the length formula is
  // an estimate.
  for (double f : {0.0, 50.0, 90.0, 100.0}) EXPECT_NEAR(Response(c.data(), n, f, 1000.0), 1.0, 0.0015) << f;
  for (double f : {150.0, 200.0, 350.0, 500.0}) EXPECT_LT(Response(c.data(), n, f, 1000.0), 0.0015) << f;
  // The cutoff lies midway between the band edges, at 125, where the response falls to about one
  // half.
  EXPECT_NEAR(Response(c.data(), n, 125.0, 1000.0), 0.5, 0.01);
}

TEST(KaiserLowpassTest, BetaFollowsTheAttenuation) {
  // The window's last value is 1 / I0(beta).
  struct Case {
    double ripple, beta;
  };
  const Case cases[] = {
      {0.1, 0.0},                  // 20 dB: rectangular
      {0.01, 3.3953210522614574},  // 40 dB
      {0.0031, 4.570298826789263}, // just above 50 dB: the linear formula
      {0.001, 5.65326},            // 60 dB
  };
  for (const Case& c : cases) {
    const int n = KaiserHalfLength(c.ripple, 1.0, 0.1, 0.2);
    ASSERT_GT(n, 0);
    std::vector<double> window(n + 1), ideal(n + 1), coefficients(n + 1);
    DesignKaiserLowpass(c.ripple, 1.0, 0.1, 0.2, n, window.data(), ideal.data(), coefficients.data());
    EXPECT_DOUBLE_EQ(window[0], 1.0);
    // The last window value depends on beta alone, so it reveals which branch of the beta formula
    // was taken.
    EXPECT_NEAR(window[n], 1.0 / BesselI0(c.beta), 1e-12) << c.ripple;
  }
}

TEST(KaiserLowpassTest, ParametersWithoutAFilterAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double ripple, rate, f1, f2;
  };
  // The last two rows pass the sign and order checks and fail on length: a ripple of 0.9 gives N =
  // -3, and a band of 1e-9 gives an N of about 1.8e12.
  const Case cases[] = {
      {0.001, 1000, 150, 150}, {0.001, 1000, 150, 100}, {0.001, 0, 100, 150}, {0.001, -1000, 100, 150},
      {0.0, 1000, 100, 150},   {-0.1, 1000, 100, 150},  {nan, 1000, 100, 150}, {0.001, 1000, nan, 150},
      {0.9, 1000, 100, 150},   {0.001, 1000, 100, 100 + 1e-9},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KaiserHalfLength(c.ripple, c.rate, c.f1, c.f2), -1) << c.ripple << " " << c.rate << " " << c.f1;
    CSymFir fir(100);
    // A valid design comes first, so that the refused one has a half length and coefficients it
    // must leave as they were.
    ASSERT_TRUE(fir.DesignKaiser(0.01, 1.0, 0.1, 0.2));
    const int halfLength = fir.GetHalfLength();
    const double c0 = fir.GetCoefficients()[0];
    EXPECT_FALSE(fir.DesignKaiser(c.ripple, c.rate, c.f1, c.f2));
    EXPECT_EQ(fir.GetHalfLength(), halfLength);
    EXPECT_EQ(fir.GetCoefficients()[0], c0);
    CFirDelayLine line(c.ripple, c.rate, c.f1, c.f2);
    EXPECT_FALSE(line.IsValid());
    double delayed, filtered;
    // An invalid line hands the sample unchanged to both outputs.
    line.ProcessSample(2.5, &delayed, &filtered);
    EXPECT_EQ(delayed, 2.5);
    EXPECT_EQ(filtered, 2.5);
  }
}

}  // namespace
