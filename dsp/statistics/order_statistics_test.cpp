#include "dsp/statistics/order_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <random>
#include <utility>
#include <vector>

namespace {

// The reference: a comparison merge sort with NaN after every number.
std::vector<int> ReferenceOrder(const std::vector<double>& keys, bool descending) {
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const double x = keys[a], y = keys[b];
    if (std::isnan(x) || std::isnan(y)) return !std::isnan(x) && std::isnan(y);
    return descending ? x > y : x < y;
  });
  return order;
}

// Both sorting paths (below and above the radix threshold) against the
// reference, on keys with many ties, signed zeros, infinities and NaNs.
TEST(OrderStatisticsTest, StableOrderMatchesTheReference) {
  std::mt19937 random(7);
  const double specials[] = {0.0,    -0.0,    INFINITY, -INFINITY, std::nan(""), -std::nan(""),
                             1e-310, -1e-310, DBL_MAX,  -DBL_MAX};
  for (int n : {1, 2, 37, 511, 512, 5000, 100000}) {
    std::vector<double> keys(n);
    for (double& k : keys) {
      const unsigned pick = random() % 10;
      k = pick < 2 ? specials[random() % 10] : pick < 5 ? static_cast<double>(random() % 5) - 2 : std::ldexp(static_cast<double>(random()) - 2e9, static_cast<int>(random() % 40) - 20);
    }
    for (bool descending : {false, true}) {
      std::vector<int> order(n);
      StableOrder(keys.data(), n, descending, order.data());
      EXPECT_EQ(order, ReferenceOrder(keys, descending)) << n << (descending ? " descending" : " ascending");
    }
  }
}

// Few and many distinct values, lengths below and above the selection's
// sampling size.
TEST(OrderStatisticsTest, QuantilesBySelectionAndBySorting) {
  std::mt19937 random(3);
  for (const auto& [size, distinct] : {std::pair{1001, 100000}, std::pair{20000, 7}, std::pair{20001, 100000}}) {
    std::vector<double> values(size);
    for (double& v : values) v = static_cast<double>(random() % distinct) / 7;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    const std::vector<double> q = {0, 0.1, 0.5, 0.333, 0.999, 1};
    const int last = size - 1;
    for (size_t count : {size_t{1}, size_t{2}, q.size()}) {
      std::vector<double> work = values, out(count);
      Quantiles(work.data(), size, q.data(), static_cast<int>(count), out.data());
      for (size_t k = 0; k < count; ++k) {
        const double p = q[k] * last;
        const int i = static_cast<int>(p);
        const double want = i < last ? sorted[i] + (sorted[i + 1] - sorted[i]) * (p - i) : sorted[last];
        EXPECT_NEAR(out[k], want, 1e-9) << size << " values, quantile " << q[k];
      }
    }
  }
  // NaNs sort last: the upper quantiles of (1, NaN, 2) reach them.
  std::vector<double> withNan = {1, std::nan(""), 2};
  const double halfAndAll[] = {0.5, 1};
  double out[2];
  Quantiles(withNan.data(), 3, halfAndAll, 2, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_TRUE(std::isnan(out[1]));
}

}  // namespace
