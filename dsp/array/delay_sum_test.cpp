#include "dsp/array/delay_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A point at the origin heard by three microphones at 3, 4 and 5 samples'
// travel (C = rate = 1), each recording the point's signal delayed and
// scaled by its distance: focusing gives the signal back where every
// microphone's sample exists, the average of the time-advanced channels.
TEST(DelaySumTest, FocusingReturnsTheAverageOfTheAdvancedChannels) {
  const std::vector<double> xa = {3.0, 0.0, 0.0}, ya = {0.0, 4.0, 0.0}, za = {0.0, 0.0, 5.0};
  const std::vector<double> xo = {0.0}, yo = {0.0}, zo = {0.0};
  CDelaySum focus;
  ASSERT_TRUE(focus.Init(xa, ya, za, xo, yo, zo, 1.0, 1.0));
  EXPECT_DOUBLE_EQ(focus.Delay(0, 1), 4.0);
  EXPECT_DOUBLE_EQ(focus.Gain(0, 2), 1.0 / 5.0 / 3.0);
  constexpr int length = 20;
  auto source = [](int n) { return n >= 0 ? std::sin(0.7 * n) + 0.1 * n : 0.0; };
  std::vector<double> data(3 * length);
  const double* signals[] = {&data[0], &data[length], &data[2 * length]};
  const double distances[] = {3.0, 4.0, 5.0};
  for (int a = 0; a < 3; ++a)
    for (int n = 0; n < length; ++n)
      data[static_cast<size_t>(a * length + n)] = distances[a] * source(n - static_cast<int>(distances[a]));
  std::vector<double> y(length);
  focus.Focus(signals, length, 0, 0, length, y.data());
  // Sample n needs n + 5 + 1 < length from the farthest microphone.
  for (int n = 0; n + 6 < length; ++n) EXPECT_NEAR(y[static_cast<size_t>(n)], source(n), 1e-12) << n;
  // Past that the farthest term is left out, then the next.
  EXPECT_NEAR(y[length - 6], 2.0 / 3.0 * source(length - 6), 1e-12);
  EXPECT_EQ(y[length - 1], 0.0);
  // A part of the output alone is the same part.
  std::vector<double> part(5);
  focus.Focus(signals, length, 0, 7, 5, part.data());
  for (int k = 0; k < 5; ++k) EXPECT_EQ(part[static_cast<size_t>(k)], y[static_cast<size_t>(7 + k)]);
}

TEST(DelaySumTest, InterpolatesBetweenSamples) {
  const std::vector<double> xa = {0.0}, ya = {0.0}, za = {0.0}, xo = {2.5}, yo = {0.0}, zo = {0.0};
  CDelaySum focus;
  ASSERT_TRUE(focus.Init(xa, ya, za, xo, yo, zo, 1.0, 1.0));  // 2.5 samples, gain 1 / 2.5
  const std::vector<double> s = {0.0, 1.0, 4.0, 9.0, 16.0, 25.0};
  const double* signals[] = {s.data()};
  std::vector<double> y(6);
  focus.Focus(signals, 6, 0, 0, 6, y.data());
  EXPECT_DOUBLE_EQ(y[0], (4.0 + 9.0) / 2.0 / 2.5);
  EXPECT_DOUBLE_EQ(y[2], (16.0 + 25.0) / 2.0 / 2.5);
  EXPECT_EQ(y[3], 0.0);  // floor(5.5) + 1 reaches the length
}

TEST(DelaySumTest, RefusesAPointOnAMicrophoneOrNoSpeedOfSound) {
  const std::vector<double> xa = {0.0, 1.0}, ya = {0.0, 0.0}, za = {0.0, 0.0};
  const std::vector<double> xo = {1.0}, yo = {0.0}, zo = {0.0};
  CDelaySum focus;
  EXPECT_FALSE(focus.Init(xa, ya, za, xo, yo, zo, 340.0, 8000.0));
  EXPECT_FALSE(focus.IsReady());
  const std::vector<double> away = {0.5};
  EXPECT_FALSE(focus.Init(xa, ya, za, away, yo, zo, 0.0, 8000.0));
  EXPECT_TRUE(focus.Init(xa, ya, za, away, yo, zo, 340.0, 8000.0));
}

}  // namespace
