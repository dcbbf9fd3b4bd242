#include "dsp/array/beamformer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(BeamformerTest, ShadesTheArrayWithAGaussianOfAQuarterItsWidth) {
  // 5 x 1 microphones at 0.5: sigma 0.625 across.
  CBeamformer line(5, 1, 1, 1, 16);
  line.SetGeometry(0.5, 0.2, 0.1, 0.1, 1.0, 340.0, 8000.0, true);
  EXPECT_DOUBLE_EQ(line.Weights()[2], 1.0);  // the centre
  EXPECT_DOUBLE_EQ(line.Weights()[4], std::exp(-0.5 * std::pow(1.0 / 0.625, 2)));
  EXPECT_DOUBLE_EQ(line.Weights()[1], std::exp(-0.5 * std::pow(0.5 / 0.625, 2)));
  // 5 x 2 at 0.5 and 0.2: the rows at y = -0.1 and 0.1, a quarter of 2 x 0.2.
  CBeamformer beamformer(5, 2, 1, 1, 16);
  beamformer.SetGeometry(0.5, 0.2, 0.1, 0.1, 1.0, 340.0, 8000.0, true);
  const double* w = beamformer.Weights();
  EXPECT_DOUBLE_EQ(w[2], std::exp(-0.5));
  EXPECT_DOUBLE_EQ(w[2 + 5], std::exp(-0.5));
  EXPECT_DOUBLE_EQ(w[5], std::exp(-0.5 * std::pow(1.0 / 0.625, 2)) * std::exp(-0.5));
  beamformer.SetGeometry(0.5, 0.2, 0.1, 0.1, 1.0, 340.0, 8000.0, false);
  EXPECT_TRUE(std::all_of(w, w + 10, [](double v) { return v == 1.0; }));
}

TEST(BeamformerTest, APointOverAMicrophoneAtZEqualZeroHasNoDelayAndNoGain) {
  CBeamformer beamformer(3, 3, 3, 3, 16);
  beamformer.SetGeometry(0.1, 0.1, 0.1, 0.1, 0.0, 340.0, 8000.0, false);
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(beamformer.Delays()[p + 9 * p], 0.0);
    EXPECT_EQ(beamformer.Gains()[p + 9 * p], 0.0);
  }
  // Point 0 and microphone 8 lie 0.2 sqrt(2) apart.
  const double r = 0.2 * std::sqrt(2.0);
  EXPECT_DOUBLE_EQ(beamformer.Delays()[8], r / 340.0 * 8000.0);
  EXPECT_DOUBLE_EQ(beamformer.Gains()[8], r / 9.0);
}

TEST(BeamformerTest, MapPeaksAtTheSource) {
  constexpr int nx = 8, ny = 8, m = nx * ny, nspec = 512, length = 1024, bin = 32;
  constexpr double h = 0.1, rate = 48000.0, c = 340.0, z = 0.5;
  const double frequency = bin * rate / nspec;
  // A source under output point (6, 2) of a 9 x 9 grid at 0.05.
  const double x0 = (6 - 4) * 0.05, y0 = (2 - 4) * 0.05;
  std::vector<double> data(static_cast<size_t>(m * length));
  std::vector<const double*> blocks;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const double x = (i - 3.5) * h, y = (j - 3.5) * h;
      const double r = std::sqrt((x - x0) * (x - x0) + (y - y0) * (y - y0) + z * z);
      double* s = &data[static_cast<size_t>((i + nx * j) * length)];
      for (int n = 0; n < length; ++n) s[n] = std::cos(2.0 * std::numbers::pi * frequency * (n / rate - r / c)) / r;
      blocks.push_back(s);
    }
  CBeamformer beamformer(nx, ny, 9, 9, nspec);
  beamformer.SetGeometry(h, h, 0.05, 0.05, z, c, rate, false);
  std::vector<double> re(81), im(81);
  EXPECT_FALSE(beamformer.Map(blocks.data(), length, 64.0, 0, re.data(), im.data()));
  EXPECT_FALSE(beamformer.Map(blocks.data(), length, 64.0, nspec / 2, re.data(), im.data()));
  ASSERT_TRUE(beamformer.Map(blocks.data(), length, 64.0, bin, re.data(), im.data()));
  std::vector<double> power(81);
  for (size_t p = 0; p < power.size(); ++p) power[p] = re[p] * re[p] + im[p] * im[p];
  EXPECT_EQ(std::max_element(power.begin(), power.end()) - power.begin(), 6 + 9 * 2);
  // Focused, the channels add in phase to one tone of amplitude 1: windowed
  // by 2 sin(pi k / N), its bin is the window's sum over 2, cot(pi / 2N).
  // Interpolating between samples loses up to 2 % (16 samples a period).
  const double expected = 1.0 / std::tan(std::numbers::pi / (2.0 * nspec));
  EXPECT_NEAR(std::sqrt(power[6 + 9 * 2]), expected, 0.025 * expected);
}

TEST(BeamformerTest, SamplesOutsideTheBlockCountAsZero) {
  // Delays beyond the block and a C of 0 leave the map at 0, never reading
  // outside the block.
  CBeamformer beamformer(2, 1, 1, 1, 8);
  std::vector<double> data(8, 1.0);
  const double* blocks[] = {&data[0], &data[4]};
  double re = 1.0, im = 1.0;
  beamformer.SetGeometry(0.1, 0.1, 0.1, 0.1, 1.0, 340.0, 8000.0, false);
  ASSERT_TRUE(beamformer.Map(blocks, 4, 1000.0, 1, &re, &im));
  EXPECT_EQ(re, 0.0);
  EXPECT_EQ(im, 0.0);
  beamformer.SetGeometry(0.1, 0.1, 0.1, 0.1, 1.0, 0.0, 8000.0, false);
  ASSERT_TRUE(beamformer.Map(blocks, 4, 0.0, 1, &re, &im));
  EXPECT_EQ(re, 0.0);
}

}  // namespace
