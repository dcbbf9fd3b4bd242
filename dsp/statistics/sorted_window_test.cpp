#include "dsp/statistics/sorted_window.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "dsp/statistics/level_descriptors.h"

namespace {

// Against the quantile of a copy of the last n values, while the window
// fills and after, with many equal values.
TEST(SortedWindowTest, QuantilesFollowTheLastValues) {
  std::mt19937 random(5);
  std::vector<double> stream(500), scratch;
  for (double& v : stream) v = static_cast<double>(random() % 17);
  for (const int n : {1, 3, 20, 64}) {
    CSortedWindow window;
    window.Reset(n);
    for (size_t i = 0; i < stream.size(); ++i) {
      window.Add(stream[i]);
      const int m = std::min(n, static_cast<int>(i) + 1);
      ASSERT_EQ(window.Count(), m);
      for (const double p : {0.05, 0.5, 0.95}) {
        const double want = SortedQuantile(stream.data() + i + 1 - m, m, p, scratch);
        ASSERT_EQ(window.Quantile(p), want) << n << " " << i << " " << p;
      }
    }
  }
}

}  // namespace
