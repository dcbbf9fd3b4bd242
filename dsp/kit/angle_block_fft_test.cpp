#include "dsp/kit/angle_block_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/kit/angle_resampling.h"

namespace {

TEST(AngleBlockFftTest, ResamplesBetweenTheEnclosingAngles) {
  std::vector<double> angle(20), x(20);
  for (size_t i = 0; i < 20; ++i) angle[i] = 0.1 * static_cast<double>(i), x[i] = static_cast<double>(i);
  std::vector<double> block(12, -1.0);
  // Three steps lie before the first angle and give 0, nine fall between
  // known angles.
  ResampleByAngle(angle.data(), x.data(), 20, -0.15, 0.05, block.data(), 12);
  const std::vector<double> want = {0, 0, 0, 0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4};
  for (size_t j = 0; j < want.size(); ++j) EXPECT_NEAR(block[j], want[j], 1e-12) << j;
  ResampleByAngle(angle.data(), x.data(), 20, 1.8, 0.05, block.data(), 4);
  EXPECT_NEAR(block[0], 18.0, 1e-12);
  EXPECT_NEAR(block[2], 19.0, 1e-12);
  EXPECT_EQ(block[3], 0.0);  // past the last angle
  // Before the first and after the last sample the angle is extrapolated
  // by the nearest step.
  EXPECT_NEAR(AngleAt(angle.data(), 20, -2.0), -0.2, 1e-12);
  EXPECT_NEAR(AngleAt(angle.data(), 20, 21.0), 2.1, 1e-12);
  EXPECT_EQ(AngleAt(angle.data(), 1, 5.0), 0.0);
}

TEST(AngleBlockFftTest, FindsAnOrderAndSynthesisesItBack) {
  // The shaft turns once every 400 samples; a unit cosine at three times
  // that rate.
  const int n = 4000;
  std::vector<double> angle(n), x(n), silent(n, 0.0);
  for (int i = 0; i < n; ++i) {
    angle[static_cast<size_t>(i)] = i / 400.0;
    x[static_cast<size_t>(i)] = std::cos(2 * std::numbers::pi * 3.0 * angle[static_cast<size_t>(i)]);
  }
  CAngleBlockFft fft;
  fft.Init(1.0, 64, 0);
  fft.Analyse(angle.data(), x.data(), n, 2000.0);
  for (int k = 0; k <= 32; ++k) {
    const double m = std::hypot(fft.Re()[static_cast<size_t>(k)], fft.Im()[static_cast<size_t>(k)]);
    EXPECT_NEAR(m, k == 3 ? 0.5 : 0.0, 1e-3) << k;
  }
  const std::span<const double> block = fft.Synthesise();
  // Sample 2000 lies at 5 turns, so the block begins at 4.5.
  for (int j = 0; j < 64; ++j)
    EXPECT_NEAR(block[static_cast<size_t>(j)], std::cos(2 * std::numbers::pi * 3.0 * (4.5 + j / 64.0)), 1e-3);
  fft.Analyse(angle.data(), silent.data(), n, 2000.0);
  for (int k = 0; k <= 32; ++k) EXPECT_EQ(fft.Re()[static_cast<size_t>(k)], 0.0);
}

TEST(AngleBlockFftTest, OverlapHopIsAtLeastOne) {
  EXPECT_EQ(OverlapHop(0.75, 64), 16);
  EXPECT_EQ(OverlapHop(0.0, 64), 64);
  EXPECT_EQ(OverlapHop(0.9999, 64), 1);
  EXPECT_EQ(OverlapHop(1.0, 64), 32);
  EXPECT_EQ(OverlapHop(-0.1, 64), 32);
}

}  // namespace
