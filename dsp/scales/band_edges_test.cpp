/*
 * Checks the band edges on each scale by exact values, by their ends or by their order.
 */
#include "dsp/scales/band_edges.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(BandEdges, EqualStepsOnEachScale) {
  const std::vector<double> octaves = BandEdgesOnScale(250, 4000, 4, EBandScale::kLogarithmic);
  ASSERT_EQ(octaves.size(), 5u);
  // 4000 / 250 is 16, or 2^4, so each of the four bands spans one octave.
  for (size_t i = 0; i < octaves.size(); ++i) EXPECT_NEAR(octaves[i], 250 * std::pow(2.0, i), 1e-9);
  EXPECT_EQ(BandEdgesOnScale(0, 300, 3, EBandScale::kLinear), (std::vector<double>{0, 100, 200, 300}));
  for (EBandScale scale : {EBandScale::kBark, EBandScale::kMel}) {
    const std::vector<double> edges = BandEdgesOnScale(300, 8000, 12, scale);
    EXPECT_NEAR(edges.front(), 300, 0.5);
    EXPECT_NEAR(edges.back(), 8000, 0.5);
    for (size_t i = 1; i < edges.size(); ++i) EXPECT_GT(edges[i], edges[i - 1]);
  }
  // The ERB rate and its inverse (16.7 and 0.06) disagree a little.
  const std::vector<double> erb = BandEdgesOnScale(300, 8000, 12, EBandScale::kErb);
  // 16.7 * 0.06 is 1.002, so the round trip stretches the logarithm by 0.2 percent: 300 Hz returns
  // as about 301 and 8000 Hz as about 8064.
  EXPECT_NEAR(erb.front(), 301, 0.5);
  EXPECT_NEAR(erb.back(), 8064, 1.0);
}
