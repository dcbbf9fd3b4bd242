#include "dsp/numeric/window_sum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Every window's sum lies within this share of the sum of the magnitudes of
// its finite values from its own sum (its mean within the share of its mean
// magnitude).
constexpr double kBound = 1e-13;

// Plateaus of random length at scales from 1e-300 to 1e300, some holding a
// spike 1e20 times their scale, with a NaN or an infinity here and there:
// windows near a large value, far from one, and holding one.
std::vector<double> WideRangeData(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), exponent(-300.0, 300.0);
  std::uniform_int_distribution<int> length(1, 3000), pick(0, 999);
  std::vector<double> x;
  while (static_cast<int>(x.size()) < n) {
    const double scale = std::pow(10.0, exponent(random));
    const bool spread = pick(random) < 300;  // magnitudes across the whole range
    for (int j = length(random); j > 0 && static_cast<int>(x.size()) < n; --j) {
      const int p = pick(random);
      double v = spread ? std::copysign(std::pow(10.0, exponent(random)), unit(random)) : scale * unit(random);
      if (p == 0) v = kNan;
      else if (p == 1) v = kInf;
      else if (p == 2) v = -kInf;
      else if (p < 6 && scale < 1e270) v = scale * 1e20;
      x.push_back(v);
    }
  }
  return x;
}

std::vector<double> OrdinaryData(int n, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.5, 1.0);
  std::vector<double> x(static_cast<size_t>(n));
  for (double& v : x) v = normal(random);
  return x;
}

// The window's sum value by value in extended precision, and the sum of the
// magnitudes of its finite values.
struct SDirect {
  double sum, magnitude;
};
SDirect Direct(const std::vector<double>& x, int first, int last) {
  long double sum = 0.0L, magnitude = 0.0L;
  for (int j = first; j <= last; ++j) {
    sum += x[static_cast<size_t>(j)];
    if (std::isfinite(x[static_cast<size_t>(j)])) magnitude += std::fabs(x[static_cast<size_t>(j)]);
  }
  return {static_cast<double>(sum), static_cast<double>(magnitude)};
}

bool Agrees(double got, double want, double magnitude) {
  if (std::isnan(want)) return std::isnan(got);
  if (std::isinf(want)) return got == want;
  return std::fabs(got - want) <= kBound * magnitude;
}

TEST(WindowSumTest, EveryWindowGetsItsOwnSumAndMean) {
  struct Case {
    int before, after, step;
  };
  // Narrow windows summed value by value, wide ones carried along; the ends
  // clipped; steps below and beyond the width.
  const Case cases[] = {{1, 1, 1}, {7, 8, 1},       {8, 8, 1},     {5, 4, 1},   {500, 500, 1},
                        {500, 499, 1}, {50, 50, 3}, {500, 500, 700}, {3, 3, 10}, {2000, 2000, 1}};
  const int n = 20000;
  for (const bool wide : {true, false}) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
      const std::vector<double> x = wide ? WideRangeData(n, seed) : OrdinaryData(n, seed);
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (wide ? "wide" : "ordinary") << " seed " << seed << " window -"
                                        << c.before << " +" << c.after << " step " << c.step);
        const int count = (n - 1) / c.step + 1;
        std::vector<double> sums(static_cast<size_t>(count)), means(static_cast<size_t>(count));
        WindowSums(x.data(), n, c.before, c.after, c.step, sums.data(), count);
        WindowMeans(x.data(), n, c.before, c.after, c.step, means.data(), count);
        int wrong = 0, firstWrong = -1;
        for (int k = 0; k < count; ++k) {
          const int first = std::max(k * c.step - c.before, 0), last = std::min(k * c.step + c.after, n - 1);
          const SDirect d = Direct(x, first, last);
          const int values = last - first + 1;
          const bool ok = Agrees(sums[static_cast<size_t>(k)], d.sum, d.magnitude) &&
                          Agrees(means[static_cast<size_t>(k)], d.sum / values, d.magnitude / values);
          if (!ok && wrong++ == 0) firstWrong = k;
        }
        EXPECT_EQ(wrong, 0) << "first at window " << firstWrong;
      }
    }
  }
}

TEST(WindowSumTest, ValuesLeaveTheCarriedSumWithoutATrace) {
  // A NaN, infinities of both signs and a large value pass through a window
  // of 3 values carried along; once they have left, the sum is that of what
  // the window holds.
  CWindowSum sum;
  for (const double v : {kNan, kInf, -kInf, 1e300, -1e12}) {
    sum.Clear();
    sum.Add(1e-6);
    sum.Add(v);
    sum.Add(2e-6);
    const double held = sum.Sum();
    EXPECT_TRUE(std::isnan(v) ? std::isnan(held) : held == v + 3e-6) << v;
    // Only a large finite value asks for the sum to be made again.
    const bool stale = sum.Remove(1e-6) | sum.Remove(v);
    EXPECT_EQ(stale, std::isfinite(v)) << v;
    if (stale) {
      sum.Clear();
      sum.Add(2e-6);
    }
    EXPECT_EQ(sum.Sum(), 2e-6) << v;
  }
  // Opposite infinities make NaN, as their sum does.
  sum.Add(kInf);
  sum.Add(-kInf);
  EXPECT_TRUE(std::isnan(sum.Sum()));
  EXPECT_FALSE(sum.Remove(kInf));
  EXPECT_EQ(sum.Sum(), -kInf);
}

}  // namespace
