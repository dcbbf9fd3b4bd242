#include "dsp/weighting/frequency_weighting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrequencyWeightingTest, GainsOfTheTwoCurves) {
  EXPECT_NEAR(FrequencyWeighting(1000, 0), 1.0, 6e-8);
  EXPECT_NEAR(FrequencyWeighting(1000, 1), 1.0, 3e-7);
  EXPECT_NEAR(FrequencyWeighting(100, 0), 0.110373, 1e-6);
  EXPECT_NEAR(FrequencyWeighting(100, 1), 0.966091, 1e-6);
  EXPECT_NEAR(FrequencyWeighting(10000, 0), 0.750599, 1e-6);
  EXPECT_NEAR(FrequencyWeighting(10000, 1), 0.602177, 1e-6);
  for (const auto& [hz, mode] : {std::pair{1000.0, 2}, {1000.0, -1}, {-1.0, 0}, {std::nan(""), 1}, {0.0, 0}}) {
    EXPECT_EQ(FrequencyWeighting(hz, mode), 0.0) << hz << " " << mode;
  }
}

TEST(FrequencyWeightingTest, LoudnessLevelBetweenContours) {
  EXPECT_NEAR(LoudnessLevel(1000, 40), 40, 0.5);
  EXPECT_EQ(LoudnessLevel(1000, -20), 0);
  EXPECT_EQ(LoudnessLevel(1000, 160), 140);
  EXPECT_EQ(LoudnessLevel(9.9, 100), 0);
  EXPECT_EQ(LoudnessLevel(20001, 100), 0);
  EXPECT_EQ(LoudnessLevel(std::nan(""), 100), 0);
  // At 10 Hz the first interval is used with t = 0: 135 dB is contour 0,
  // 135.5 dB halfway to the 10 phon contour.
  EXPECT_DOUBLE_EQ(LoudnessLevel(10, 135.5), 5);
}

TEST(FrequencyWeightingTest, ContoursInterpolateAlongTheGrid) {
  const double grid[] = {100, 1000, 10000};
  const double table[] = {0, 10, 20, 10, 30, 40};
  // Halfway on the logarithmic axis between 100 and 1000: rows 5 and 20.
  const double x = std::sqrt(100.0 * 1000.0);
  EXPECT_NEAR(InterpolateContours(x, 12.5, grid, 3, table, 2, 0, 1, true), 0.5, 1e-12);
  EXPECT_NEAR(InterpolateContours(550, 12.5, grid, 3, table, 2, 0, 1, false), 0.5, 1e-12);
  // The grid point shared by two intervals belongs to the lower one (t = 1).
  EXPECT_NEAR(InterpolateContours(1000, 20, grid, 3, table, 2, 100, 10, true), 105, 1e-12);
}

}  // namespace
