#include "dsp/array/hat_fourier_weights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The integral of the linear interpolant of f (n samples at spacing h,
// centred) times exp(sign i k x), by the midpoint rule on fine steps.
Complex Integral(const std::vector<double>& f, double h, double k, int sign) {
  const int n = static_cast<int>(f.size());
  const int steps = 20000;
  Complex sum = 0.0;
  for (int c = 0; c + 1 < n; ++c) {
    const double x0 = (c - 0.5 * (n - 1)) * h;
    for (int s = 0; s < steps; ++s) {
      const double u = (s + 0.5) / steps;
      const double value = f[static_cast<size_t>(c)] + u * (f[static_cast<size_t>(c) + 1] - f[static_cast<size_t>(c)]);
      sum += value * std::polar(1.0, sign * k * (x0 + u * h)) * (std::abs(h) / steps);
    }
  }
  return sum;
}

TEST(HatFourierWeightsTest, GiveTheExactIntegralOfTheInterpolant) {
  const std::vector<double> f = {0.5, -1.0, 2.0, 0.25, 1.5};
  const int n = static_cast<int>(f.size()), targets = 9;
  // Wavenumbers from 0 (the area) through small ones (series branch) to
  // several per cell; both signs and a negative spacing.
  for (const double dk : {0.002, 0.3, 1.7}) {
    for (const double h : {0.4, -0.4}) {
      for (const int sign : {-1, 1}) {
        std::vector<Complex> w(static_cast<size_t>(targets * n));
        HatFourierWeights(n, h, targets, dk, sign, w.data());
        for (int t = 0; t < targets; ++t) {
          Complex sum = 0.0;
          for (int i = 0; i < n; ++i) sum += w[static_cast<size_t>(t + targets * i)] * f[static_cast<size_t>(i)];
          const Complex expected = Integral(f, h, (t - 0.5 * (targets - 1)) * dk, sign);
          EXPECT_LT(std::abs(sum - expected), 1e-8) << "dk " << dk << " h " << h << " sign " << sign << " t " << t;
        }
      }
    }
  }
}

TEST(HatFourierWeightsTest, OneSampleSpansNoCell) {
  Complex w[3] = {1.0, 1.0, 1.0};
  HatFourierWeights(1, 0.5, 3, 1.0, -1, w);
  for (const Complex& value : w) EXPECT_EQ(value, Complex(0.0));
}

}  // namespace
