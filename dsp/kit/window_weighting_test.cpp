/*
 * Windows blocks of ones, so that the output is the weights themselves, then checks multiplication
 * of other samples and the inputs that must stay untouched.
 */
#include "dsp/kit/window_weighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/numeric/bessel_i0.h"

namespace {

std::vector<double> WindowOfOnes(int n, int type) {
  std::vector<double> samples(n, 1.0);
  ComputeWindow(n, samples.data(), type);
  return samples;
}

TEST(ComputeWindowTest, ShapesOverSmallBlocks) {
  struct Case {
    int type;
    std::vector<double> expected;
  };
  const double i0 = BesselI0Converged(5.65326);
  const double quarter = BesselI0Converged(5.65326 * std::sqrt(0.75)) / i0;  // (i - h)^2 / h^2 = 1/4
  // The length of each expected list is the block length. In the type 3 row the ends are 0.35875 -
  // 0.48829 + 0.14128 - 0.01168 = 6e-5.
  const Case cases[] = {
      {1, {0, 1, 2, 1, 0}},
      {2, {0.08, 0.54, 1.0, 0.54, 0.08}},
      {3, {6e-5, 0.21747, 1.0, 0.21747, 6e-5}},
      {4, {1 / i0, quarter, 1, quarter, 1 / i0}},
      {5, {1.0 / 6, 0.5, 5.0 / 6, 4.0 / 6, 2.0 / 6}},
      {5, {0.25, 0.75, 1.0, 0.5}},
      {5, {0.25, 0.75, 0.5}},
      {4, {1 / i0, quarter, 1, quarter}},
  };
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.expected.size());
    const std::vector<double> w = WindowOfOnes(n, c.type);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-12) << "type " << c.type << " n " << n << " i " << i;
  }
}

TEST(ComputeWindowTest, MultipliesTheSamples) {
  std::vector<double> samples = {3, -2, 4, 5, 7};
  ComputeWindow(5, samples.data(), 1);
  // The weights for five samples are 0, 1, 2, 1, 0, so the middle 4 becomes 8.
  const double expected[] = {0, -2, 8, 5, 0};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(samples[i], expected[i], 1e-15);
}

TEST(ComputeWindowTest, UndefinedCasesChangeNothing) {
  struct Case {
    int n, type;
  };
  // The pair {2, 2} is a Hamming window one sample too short.
  const Case cases[] = {{4, 0}, {4, 6}, {4, -1}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}};
  for (const Case& c : cases) {
    for (double value : WindowOfOnes(c.n, c.type)) EXPECT_EQ(value, 1.0) << c.n << " " << c.type;
  }
  std::vector<double> one = {4.0};
  ComputeWindow(0, one.data(), 1);
  EXPECT_EQ(one[0], 4.0);
  // The triangle is defined for one sample: its weight is 1 / (1 + 1) = 0.5, which halves 4.
  ComputeWindow(1, one.data(), 5);
  EXPECT_EQ(one[0], 2.0);
}

}  // namespace
