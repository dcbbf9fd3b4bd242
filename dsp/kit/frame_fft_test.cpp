/*
 * Checks the framed FFT against a directly summed DFT and against sums that can be counted by
 * hand. One test covers windowing, padding and the round trip, the other clipping and a failed
 * setup.
 */
#include "dsp/kit/frame_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/kit/window_functions.h"

namespace {

// Bin k of the DFT of x, as (re, im).
std::pair<double, double> DirectBin(const std::vector<double>& x, size_t k) {
  // Uses the negative angle of the forward transform, so the imaginary parts can be compared with
  // their sign.
  double re = 0.0, im = 0.0;
  for (size_t j = 0; j < x.size(); ++j) {
    const double a = -2.0 * std::numbers::pi * static_cast<double>(j * k) / static_cast<double>(x.size());
    re += x[j] * std::cos(a);
    im += x[j] * std::sin(a);
  }
  return {re, im};
}

TEST(FrameSpectrum, WindowsAndPadsTheFrameAtItsOffsetAndTransformsBothWays) {
  CFrameFft s;
  // Scaling the inverse lets the round trip return the padded points themselves and not a multiple
  // of them.
  ASSERT_TRUE(s.Init(3, vec::FftScaling::kInverse));
  s.SetWindow(kWindowHanning, 4, 0.5);
  const std::vector<double> frame = {1.0, -2.0, 3.0, 0.5};
  // Points left over from an earlier frame must not leak into this one.
  std::fill(s.Points().begin(), s.Points().end(), 9.0);
  const std::span<double> bins = s.Forward(frame, 2);
  std::vector<double> padded(8, 0.0);
  std::vector<double> window(4);
  MakeWindow(kWindowHanning, 0, window.data(), 4, 0.0);
  for (size_t n = 0; n < 4; ++n) padded[2 + n] = frame[n] * window[n] * 0.5;
  ASSERT_EQ(bins.size(), 10u);
  for (size_t k = 0; k <= 4; ++k) {
    const auto [re, im] = DirectBin(padded, k);
    EXPECT_NEAR(bins[2 * k], re, 1e-12) << k;
    EXPECT_NEAR(bins[2 * k + 1], im, 1e-12) << k;
  }
  const std::span<double> points = s.Inverse();
  for (size_t n = 0; n < 8; ++n) EXPECT_NEAR(points[n], padded[n], 1e-12) << n;
}

TEST(FrameSpectrum, CutsWhatFallsPastThePointsOrTheWindow) {
  CFrameFft s;
  ASSERT_TRUE(s.Init(2));
  const std::vector<double> frame(6, 1.0);
  // Bin 0 is the plain sum of the points, so with a frame of ones it counts the samples kept.
  EXPECT_EQ(s.Forward(frame, 3)[0], 1.0);  // one point of four
  EXPECT_EQ(s.Forward(frame, 9)[0], 0.0);
  s.SetWindow(kWindowRectangle, 2, 2.0);
  EXPECT_EQ(s.Forward(frame)[0], 4.0);  // the window's two points
  CFrameFft none;
  EXPECT_FALSE(none.Init(vec::kMaxFftOrder + 1));
  EXPECT_EQ(none.Length(), 0u);
}

}  // namespace
