/*
 * Checks how often the order-tracking filter redesigns, what it does without a speed or a ripple,
 * and what it lets through. The first three tests run short signals on one thread. The last
 * exceeds the length from which Run may use several and compares samples with separately designed
 * filters.
 */
#include "dsp/kit/tracking_lowpass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The speeds are exact in binary, so the step from 10.0 to 10.5 equals the tolerance without
// rounding.
TEST(TrackingLowpassTest, RedesignsOnlyBeyondTheTolerance) {
  std::vector<double> x(400), y(400);
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1 * static_cast<double>(i));
  struct SCase {
    double m_second;  // the speed of the second half
    int m_nDesigns;
  };
  // Tolerance 0.5 revolutions per second: exactly 0.5 is no move.
  for (const SCase c : {SCase{10.0, 1}, SCase{10.5, 1}, SCase{10.75, 2}, SCase{9.25, 2}}) {
    CTrackingLowpass filter(1000.0, 2.0, 0.01, 20.0, 0.5);
    filter.Run(x.data(), 400, [&](int i) { return i < 200 ? 10.0 : c.m_second; }, y.data());
    EXPECT_EQ(filter.Designs(), c.m_nDesigns) << c.m_second;
    filter.Run(x.data(), 400, [&](int) { return 10.0; }, y.data());
    EXPECT_EQ(filter.Designs(), 1);  // a new run designs afresh
  }
}

TEST(TrackingLowpassTest, StoppedShaftGivesZeroAndNoRippleCopies) {
  std::vector<double> x(100, 1.0), y(100);
  CTrackingLowpass filter(1000.0, 2.0, 0.01, 20.0, 0.5);
  filter.Run(x.data(), 100, [](int i) { return i < 50 ? 0.0 : -1.0; }, y.data());
  EXPECT_EQ(y, std::vector<double>(100, 0.0));
  EXPECT_EQ(filter.Designs(), 0);
  CTrackingLowpass off(1000.0, 2.0, 0.0, 20.0, 0.5);
  // Ripple 0 is handled before the speed is looked at, so even a stopped shaft copies the signal.
  off.Run(x.data(), 100, [](int) { return 0.0; }, y.data());
  EXPECT_EQ(y, x);
}

TEST(TrackingLowpassTest, FollowsTheOrderAcrossARunUp) {
  // A tone at order 3 of a shaft speeding up from 10 to 30 revolutions per
  // second, filtered at order 2 (stopped) and at order 6 (passed).
  const double fs = 8000.0;
  const int n = 16000;
  std::vector<double> x(n), y(n);
  // The integral of the speed 10 + 10t given to Run below, so tone and filter follow the same
  // shaft.
  const auto revolutions = [&](int i) { return 10.0 * i / fs + 5.0 * (i / fs) * (i / fs); };
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = std::sin(2 * M_PI * 3.0 * revolutions(i));
  for (const double order : {2.0, 6.0}) {
    // The tolerance is a tenth of the 40 Hz transition width as shaft speed: 2 revolutions per
    // second at order 2, so the run-up's gain of 20 takes about ten designs.
    CTrackingLowpass filter(fs, order, 0.001, 0.005 * fs, 0.1 * 0.005 * fs / order);
    filter.Run(x.data(), n, [&](int i) { return 10.0 + 10.0 * i / fs; }, y.data());
    double peak = 0.0;
    for (int i = 4000; i < 14000; ++i) peak = std::max(peak, std::abs(y[static_cast<size_t>(i)]));
    if (order < 3.0) EXPECT_LT(peak, 0.01);
    else EXPECT_NEAR(peak, 1.0, 0.01);
    EXPECT_GE(filter.Designs(), 10);
  }
}

TEST(TrackingLowpassTest, ALongSignalOnSeveralThreadsMatchesTheDesignsInForce) {
  // Over a million samples: speed 10, stopped, 20, then 20.4 (within the
  // tolerance of 0.5: no new design).
  const int n = (1 << 20) + 7;
  std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
  for (size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.37 * static_cast<double>(i % 1000));
  const auto speed = [&](int i) { return i < n / 3 ? 10.0 : i < n / 2 ? 0.0 : i < 3 * (n / 4) ? 20.0 : 20.4; };
  CTrackingLowpass filter(1000.0, 2.0, 0.01, 20.0, 0.5);
  filter.Run(x.data(), n, speed, y.data());
  EXPECT_EQ(filter.Designs(), 2);
  CSymFir slow(10), fast(10);
  ASSERT_TRUE(slow.DesignKaiser(0.01, 1000.0, 0.0, 20.0));
  ASSERT_TRUE(fast.DesignKaiser(0.01, 1000.0, 20.0, 40.0));
  for (int t = 0; t <= 16; ++t) {
    // With 2, 4 or 8 threads these probes include the first sample of each stretch, where a thread
    // must pick up the design already in force.
    const int i = std::min(static_cast<int>(static_cast<long long>(n) * t / 16), n - 1);
    double unfiltered = 0.0, want = 0.0;
    if (speed(i) > 0.0) (speed(i) < 15.0 ? slow : fast).ApplyAt(x.data(), n, i, &unfiltered, &want);
    EXPECT_EQ(y[static_cast<size_t>(i)], want) << i;
  }
}

}  // namespace
