#include "dsp/kit/vold_kalman.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// 2 A cos(2 pi order angle + phase) at 10 revolutions per second, 1 kHz.
double Tone(int i, double order, double a, double phase) {
  return 2 * a * std::cos(2 * std::numbers::pi * order * 10.0 * (i + 1) / 1000.0 + phase);
}

TEST(VoldKalmanTest, TracksConstantOrdersWithEitherModel) {
  // Whole orders take powers of one turn's phasor, others their own sines.
  for (const double low : {2.0, 2.5}) {
    const std::vector<double> orders = {low, 5.0};
    for (const int d : {1, 2}) {
      CVoldKalman filter(orders, d, 1e-3, 1e-4, 0.0, 1.0);
      for (int i = 0; i < 4000; ++i) filter.Step(Tone(i, low, 0.5, 0.3) + Tone(i, 5.0, 0.2, -1.0), 10.0);
      EXPECT_NEAR(filter.Amplitude(0), 0.5, 0.01) << low << " " << d;
      EXPECT_NEAR(filter.Phase(0), 0.3, 0.02) << low << " " << d;
      EXPECT_NEAR(filter.Amplitude(1), 0.2, 0.01) << low << " " << d;
      EXPECT_NEAR(filter.Phase(1), -1.0, 0.05) << low << " " << d;
    }
  }
}

TEST(VoldKalmanTest, NoProcessNoiseKeepsTheStateAtZero) {
  // Without process noise the covariance never grows; without any noise the
  // innovation variance is 0 and the update is skipped.
  const std::vector<double> orders = {1.0};
  for (const double r0 : {1.0, 0.0}) {
    CVoldKalman filter(orders, 2, 1e-3, 0.0, 0.0, r0);
    for (int i = 0; i < 500; ++i) filter.Step(Tone(i, 1.0, 1.0, 0.0), 10.0);
    EXPECT_EQ(filter.Amplitude(0), 0.0);
  }
}

}  // namespace
