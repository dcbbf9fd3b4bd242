/*
 * Compares Interpolate with the samples themselves at whole positions and with a directly
 * evaluated sinc sum between them.
 */
#include "dsp/kit/sync_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

TEST(SyncResamplerTest, InterpolatesExactlyAtWholePositionsAndBandLimitedBetween) {
  std::vector<float> x(400);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<float>(std::sin(2 * std::numbers::pi * 0.01 * i) + 0.1 * i);
  for (int i : {0, 17, 199, 399}) EXPECT_EQ(CSyncResampler::Interpolate(x.data(), 400, i, 16), x[i]) << i;
  EXPECT_EQ(CSyncResampler::Interpolate(x.data(), 400, 400.0, 16), 0.0) << "beyond the signal";
  // Between samples: the plain sum of 2K + 1 untapered sinc taps.
  for (double p : {100.5, 200.25, 8.9}) {
    const int i0 = static_cast<int>(p);
    double sum = 0.0;
    for (int k = -16; k <= 16; ++k) {
      const double u = std::numbers::pi * (p - i0 - k);
      // At 8.9 the taps reach back to index 8 - 16 = -8. Those before the signal are left out,
      // just as Interpolate counts them as 0.
      if (i0 + k >= 0) sum += x[i0 + k] * std::sin(u) / u;
    }
    EXPECT_NEAR(CSyncResampler::Interpolate(x.data(), 400, p, 16), sum, 1e-9) << p;
  }
}

}  // namespace
