/*
 * Checks that the uniform generator keeps to its range, repeats for equal seeds and spreads
 * evenly; the seeds are fixed, so the statistics do not vary between runs.
 */
#include "dsp/vec/random.h"

#include <gtest/gtest.h>

#include <vector>

#include "dsp/vec/status.h"

namespace {

TEST(VecRandomTest, RangeRepeatabilityAndSpread) {
  vec::UniformRandom<double> first(-2, 3, 42), second(-2, 3, 42), other(-2, 3, 43);
  std::vector<double> a(10000), b(10000), c(10000);
  ASSERT_EQ(first.Fill(a), vec::kOk);
  second.Fill(b);
  other.Fill(c);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  double sum = 0;
  int below = 0;
  for (double v : a) {
    EXPECT_GE(v, -2);
    EXPECT_LT(v, 3);
    sum += v;
    below += v < 0.5;
  }
  // The midpoint of [-2, 3) is (-2 + 3) / 2 = 0.5, so about half of the 10000 values fall below
  // it.
  EXPECT_NEAR(sum / a.size(), 0.5, 0.05);
  EXPECT_NEAR(below, 5000, 200);
  // The sequence continues across calls.
  std::vector<double> next(1);
  // Restarting from the seed would give a[0] again.
  first.Fill(next);
  EXPECT_NE(next[0], a[0]);
  std::vector<float> none;
  vec::UniformRandom<float> floats(0, 1, 1);
  EXPECT_EQ(floats.Fill(none), vec::kSizeError);
}

}  // namespace
