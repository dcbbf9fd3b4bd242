#include "dsp/vec/pairwise_sum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dsp/vec/reference.h"

namespace pairwise_sum_test {

// What the pairwise order may lose: a term passes at most 15 additions in
// its lane, 3 joining the lanes, 7 of a block's tail and one per level of
// the tree; each rounds by at most half an epsilon of the magnitudes.
double PairwiseBound(const std::vector<double>& x) {
  long double magnitudes = 0;
  for (double v : x) magnitudes += std::fabs(v);
  const double additions = 25 + std::ceil(std::log2(static_cast<double>(x.size())));
  return static_cast<double>(additions * std::numeric_limits<double>::epsilon() * magnitudes);
}

std::vector<double> OffsetValues(double offset, double part, size_t n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> parts(0.0, part);
  std::vector<double> x(n);
  for (double& v : x) v = offset + parts(random);
  return x;
}

TEST(PairwiseSum, LargeOffsetsKeepTheirSmallPartsWithinThePairwiseBound) {
  // A running sum of 10^6 values 1e8 + U(0, 0.001) misses by about 450; of
  // 1e15 + U(0, 1000), whose parts lie below the sum's rounding, by about 5e8.
  struct SCase {
    double offset, part;
    size_t n;
  };
  const SCase cases[] = {{1e8, 1e-3, 1000}, {1e8, 1e-3, 100000}, {1e8, 1e-3, 1000000},
                         {1e15, 1e3, 1000}, {1e15, 1e3, 100000}, {1e15, 1e3, 1000000},
                         {-1e15, 1e3, 777777}};
  unsigned seed = 1;
  for (const SCase& c : cases) {
    const std::vector<double> x = OffsetValues(c.offset, c.part, c.n, seed++);
    const long double exact = vec::reference::ExactSum(x.size(), [&x](size_t i) { return x[i]; });
    const double sum = vec::PairwiseSum(x.data(), x.size());
    EXPECT_LE(std::fabs(static_cast<double>(sum - exact)), PairwiseBound(x)) << c.offset << " " << c.n;
  }
  // One large value, then many small ones, each below its rounding.
  std::vector<double> x(1000001, 1e-8);
  x[0] = 1e8;
  EXPECT_NEAR(vec::PairwiseSum(x.data(), x.size()), 100000000.01, 1e-7);
}

TEST(PairwiseSum, EveryTermIsTakenOnceWhateverTheCount) {
  // Counts around the lane width, the block and the halving of the tree.
  for (size_t n = 0; n <= 1100; ++n) {
    std::vector<int> calls(n, 0);
    const double sum = vec::PairwiseSum<double>(n, [&calls](size_t i) {
      ++calls[i];
      return static_cast<double>(i);
    });
    EXPECT_EQ(sum, static_cast<double>(n * (n - (n > 0 ? 1 : 0)) / 2)) << n;
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(calls[i], 1) << n << " " << i;
  }
}

TEST(PairwiseSum, NaNAndInfinitiesReachTheSumWhereverTheyLie) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct SCase {
    std::vector<std::pair<size_t, double>> specials;
    double expected;  // NaN: the sum is NaN
  };
  const SCase cases[] = {
      {{{0, nan}}, nan},           {{{999, nan}}, nan},         {{{130, inf}}, inf},
      {{{5, -inf}}, -inf},         {{{3, inf}, {998, -inf}}, nan}, {{{200, inf}, {201, inf}}, inf},
      {{{0, 1e308}, {1, 1e308}}, inf},
  };
  for (size_t n : {7, 1000}) {
    for (const SCase& c : cases) {
      std::vector<double> x(n, 1.0);
      for (const auto& [at, value] : c.specials) x[at % n] = value;
      const double sum = vec::PairwiseSum(x.data(), x.size());
      if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(sum)) << n << " " << c.specials[0].first;
      else EXPECT_EQ(sum, c.expected) << n << " " << c.specials[0].first;
    }
  }
}

}  // namespace pairwise_sum_test
