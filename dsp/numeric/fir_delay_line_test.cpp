/*
 * Compares the streaming line with a CSymFir designed from the same parameters: an impulse against
 * its coefficients, a longer signal against its direct result, and a constant after a reset
 * against the sum of its taps.
 */
#include "dsp/numeric/fir_delay_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "dsp/numeric/sym_fir.h"

namespace {

TEST(FirDelayLineTest, ImpulseGivesTheDelayedSampleAndTheTaps) {
  CSymFir reference(100);
  ASSERT_TRUE(reference.DesignKaiser(0.01, 1.0, 0.1, 0.3));
  CFirDelayLine line(0.01, 1.0, 0.1, 0.3);
  ASSERT_TRUE(line.IsValid());
  const int n = line.GetHalfLength();
  ASSERT_EQ(n, reference.GetHalfLength());
  // Three ring lengths also show that nothing of the impulse remains in the sums after step 2n.
  for (int t = 0; t < 3 * (2 * n + 1); ++t) {
    double delayed, filtered;
    line.ProcessSample(t == 0 ? 1.0 : 0.0, &delayed, &filtered);
    EXPECT_EQ(delayed, t == n ? 1.0 : 0.0) << t;
    // The taps come out from c[n] down to c[0] and back up, with c[0] in the step that delivers
    // the delayed impulse.
    const double expected = t <= 2 * n ? reference.GetCoefficients()[std::abs(t - n)] : 0.0;
    EXPECT_NEAR(filtered, expected, 1e-15) << t;
  }
}

TEST(FirDelayLineTest, MatchesTheDirectConvolutionAcrossRingWraps) {
  CFirDelayLine line(0.001, 1000.0, 100.0, 150.0);
  CSymFir reference(100);
  ASSERT_TRUE(reference.DesignKaiser(0.001, 1000.0, 100.0, 150.0));
  const int n = line.GetHalfLength();
  std::vector<double> x(400);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37 * i) + 0.5 * std::cos(2.1 * i);
  for (int t = 0; t < static_cast<int>(x.size()); ++t) {
    double delayed, filtered;
    line.ProcessSample(x[t], &delayed, &filtered);
    double unfiltered, expected;
    // Step t is centred on t - n; while that is negative, the line still delivers its initial
    // zeros.
    reference.ApplyAt(x.data(), t + 1, t - n, &unfiltered, &expected);
    EXPECT_EQ(delayed, unfiltered) << t;
    EXPECT_NEAR(filtered, expected, 1e-13) << t;
  }
}

TEST(FirDelayLineTest, ResetContinuesAConstantWithoutTransient) {
  CFirDelayLine line(0.001, 1000.0, 100.0, 150.0);
  const int n = line.GetHalfLength();
  double dc = 0.0;
  CSymFir reference(100);
  ASSERT_TRUE(reference.DesignKaiser(0.001, 1000.0, 100.0, 150.0));
  // The taps on either side of the centre count twice, giving the response to a constant 1.
  for (int k = -n; k <= n; ++k) dc += reference.GetCoefficients()[std::abs(k)];
  double delayed, filtered;
  // These unequal samples leave contents in both rings that the reset must replace.
  for (int t = 0; t < 10; ++t) line.ProcessSample(1.0 + t, &delayed, &filtered);
  line.Reset(3.0);
  for (int t = 0; t < 3 * (2 * n + 1); ++t) {
    line.ProcessSample(3.0, &delayed, &filtered);
    EXPECT_EQ(delayed, 3.0) << t;
    EXPECT_NEAR(filtered, 3.0 * dc, 1e-13) << t;
  }
}

}  // namespace
