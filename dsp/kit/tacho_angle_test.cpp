#include "dsp/kit/tacho_angle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 0/1 pulse train: pulse k is high on the samples [start_k - 5, start_k + 5),
// so its midpoint lies at start_k.
std::vector<double> Pulses(int n, const std::vector<double>& centres, double high = 1.0) {
  std::vector<double> x(static_cast<size_t>(n), 0.0);
  for (const double c : centres)
    for (int i = static_cast<int>(c) - 5; i < static_cast<int>(c) + 5; ++i)
      if (i >= 0 && i < n) x[static_cast<size_t>(i)] = high;
  return x;
}

std::vector<double> Every(double first, double period, int n) {
  std::vector<double> c;
  for (double t = first; t + 5 < n; t += period) c.push_back(t);
  return c;
}

TEST(TachoAngleTest, ConstantSpeedGivesAnExactAngleWithOrWithoutSmoothing) {
  const int n = 2000;
  const std::vector<double> x = Pulses(n, Every(10.0, 40.0, n));
  for (const double tg : {10.0, 20.0}) {  // smoothed, then copied (tg >= te)
    CTachoAngle tacho(n);
    tacho.DetectTicks(x.data(), 100);
    EXPECT_EQ(tacho.PulseCount(), 50);
    EXPECT_EQ(tacho.SmoothIntervals(0.01, 20.0, tg), tg < 20.0 ? 0 : 1);
    std::vector<double> angle(n), speed(n);
    tacho.ComputeAngle(4.0, angle.data());
    tacho.ComputeSpeed(4.0, 8000.0, speed.data());
    for (int i = 0; i < n; ++i) {
      ASSERT_NEAR(angle[static_cast<size_t>(i)], (i - 10.0) / 160.0, 1e-9) << i;  // 0 at the first pulse
      ASSERT_NEAR(speed[static_cast<size_t>(i)], 8000.0 / 160.0, 1e-9) << i;
    }
  }
}

TEST(TachoAngleTest, WindowsNeitherInventNorMovePulses) {
  // Starting high: the first window sets the state once; later windows
  // opening on a high or a low sample change nothing.
  const int n = 1000;
  for (const double first : {0.0, 3.0, 30.0}) {
    const std::vector<double> x = Pulses(n, Every(first, 40.0, n));
    CTachoAngle tacho(n);
    tacho.DetectTicks(x.data(), 37);
    const int want = static_cast<int>(Every(first, 40.0, n).size());
    EXPECT_EQ(tacho.PulseCount(), want) << first;
  }
  // A window of 0 or less finds nothing; angle and speed are then 0.
  const std::vector<double> x = Pulses(n, Every(10.0, 40.0, n));
  CTachoAngle tacho(n);
  tacho.DetectTicks(x.data(), 0);
  EXPECT_EQ(tacho.PulseCount(), 0);
  EXPECT_EQ(tacho.SmoothIntervals(0.01, 20.0, 10.0), -1);
  std::vector<double> angle(n, 1.0);
  tacho.ComputeAngle(4.0, angle.data());
  EXPECT_EQ(angle, std::vector<double>(n, 0.0));
}

TEST(TachoAngleTest, ABoundarySampleTakesTheLaterInterval) {
  // Pulses at 10, 50.5 (high 45 .. 55 and the falling edge at 56) and 70.5.
  const int n = 200;
  std::vector<double> x = Pulses(n, {10.0, 50.0, 70.0});
  x[55] = 1.0;
  x[75] = 1.0;
  CTachoAngle tacho(n);
  tacho.DetectTicks(x.data(), n);
  ASSERT_EQ(tacho.PulseCount(), 3);
  EXPECT_EQ(tacho.SmoothIntervals(0.01, 20.0, 20.0), 1);
  std::vector<double> angle(n);
  tacho.ComputeAngle(1.0, angle.data());
  EXPECT_DOUBLE_EQ(angle[50], 1.0 - 0.5 / 20.0);  // the second interval's line, not the first's 40/40.5
  EXPECT_DOUBLE_EQ(angle[70], 2.0 - 0.5 / 20.0);
  EXPECT_DOUBLE_EQ(angle[0], -10.0 / 40.5);
}

TEST(TachoAngleTest, OnePulseOrOneIntervalGiveConstants) {
  const int n = 300;
  std::vector<double> angle(n, 1.0), speed(n, 1.0);
  CTachoAngle one(n);
  const std::vector<double> x1 = Pulses(n, {100.0});
  one.DetectTicks(x1.data(), n);
  EXPECT_EQ(one.PulseCount(), 1);
  one.SmoothIntervals(0.01, 20.0, 10.0);
  one.ComputeAngle(2.0, angle.data());
  one.ComputeSpeed(2.0, 1000.0, speed.data());
  EXPECT_EQ(angle, std::vector<double>(n, 0.0));
  EXPECT_EQ(speed, std::vector<double>(n, 0.0));

  CTachoAngle two(n);
  const std::vector<double> x2 = Pulses(n, {100.0, 150.0});
  two.DetectTicks(x2.data(), n);
  EXPECT_EQ(two.SmoothIntervals(0.01, 20.0, 10.0), 1);
  two.ComputeSpeed(2.0, 1000.0, speed.data());
  EXPECT_EQ(speed, std::vector<double>(n, 10.0));
  two.ComputeAngle(2.0, angle.data());
  EXPECT_DOUBLE_EQ(angle[200], 1.0);
}

}  // namespace

namespace {

TEST(RampTachoAngleTest, CountsFromSampleZeroInFloatRamps) {
  // Pulses at 10, 50, 90, ... : the angle is 1/T at the first pulse.
  const int n = 400;
  const std::vector<double> x = Pulses(n, Every(10.0, 40.0, n));
  std::vector<double> angle(n), speed(n);
  RampTachoAngle(x.data(), n, 3.0, 1200.0, angle.data(), speed.data());
  EXPECT_EQ(angle[0], 0.0);
  EXPECT_EQ(angle[5], static_cast<double>(static_cast<float>(1.0 / 30.0)) * 5);  // start and slope in float
  EXPECT_NEAR(angle[10], 1.0 / 3.0, 1e-6);
  EXPECT_NEAR(angle[50], 2.0 / 3.0, 1e-6);
  EXPECT_NEAR(angle[399], 2.0 / 3.0 + 349.0 / 120.0, 1e-5);  // the last interval continued
  EXPECT_DOUBLE_EQ(speed[0], 1200.0 / 30.0);
  EXPECT_DOUBLE_EQ(speed[200], 1200.0 / 120.0);
  // Without a pulse both stay 0.
  const std::vector<double> flat(n, 1.0);
  RampTachoAngle(flat.data(), n, 3.0, 1200.0, angle.data(), speed.data());
  EXPECT_EQ(angle, std::vector<double>(n, 0.0));
  EXPECT_EQ(speed, std::vector<double>(n, 0.0));
}

}  // namespace
