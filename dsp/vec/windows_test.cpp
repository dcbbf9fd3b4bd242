/*
 * Compares each window with its formula written out separately, then the float version with the
 * double one, and finally checks that refused calls leave the data alone. The first and last tests
 * walk one table, so a window added there is covered by both.
 */
#include "dsp/vec/windows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "dsp/numeric/bessel_i0.h"
#include "dsp/vec/status.h"

namespace {

struct WindowCase {
  const char* name;
  // Windows with a parameter are wrapped in lambdas that fix it, giving every row the same
  // signature.
  std::function<int(std::span<double>)> apply;
  std::function<double(double)> shape;  // of x = k / N
};

double Cos(double turns) { return std::cos(2 * std::numbers::pi * turns); }

const WindowCase kWindows[] = {
    {"Hann", vec::WinHann<double>, [](double x) { return 0.5 - 0.5 * Cos(x); }},
    {"Hamming", vec::WinHamming<double>, [](double x) { return 0.54 - 0.46 * Cos(x); }},
    {"Blackman", [](std::span<double> d) { return vec::WinBlackman<double>(d, -0.16); },
     [](double x) { return 0.42 - 0.5 * Cos(x) + 0.08 * Cos(2 * x); }},
    {"Kaiser", [](std::span<double> d) { return vec::WinKaiser<double>(d, 8.0); },
     [](double x) { return BesselI0Converged(8 * std::sqrt(1 - (2 * x - 1) * (2 * x - 1))) / BesselI0Converged(8); }},
    {"Bartlett", vec::WinBartlett<double>, [](double x) { return 1 - std::fabs(2 * x - 1); }},
};

TEST(VecWindowsTest, ShapesMultiplyInPlace) {
  for (const WindowCase& w : kWindows) {
    // Odd lengths have a middle element without a partner and even ones do not; 3 is the shortest
    // length accepted.
    for (size_t n : {3, 4, 9, 64, 257}) {
      std::vector<double> data(n);
      // A ramp rather than ones shows that the data is multiplied, not overwritten, and that
      // mirrored elements are not mixed up.
      for (size_t k = 0; k < n; ++k) data[k] = 1 + 0.01 * k;
      ASSERT_EQ(w.apply(data), vec::kOk) << w.name;
      for (size_t k = 0; k < n; ++k) {
        const double expected = (1 + 0.01 * k) * w.shape(static_cast<double>(k) / (n - 1));
        EXPECT_NEAR(data[k], expected, 1e-14) << w.name << " n " << n << " k " << k;
      }
    }
  }
}

TEST(VecWindowsTest, FloatWindowsFollowTheDoubleOnes) {
  std::vector<float> single(31, 1.0f);
  std::vector<double> twice(31, 1.0);
  ASSERT_EQ(vec::WinKaiser<float>(single, 5.0), vec::kOk);
  ASSERT_EQ(vec::WinKaiser<double>(twice, 5.0), vec::kOk);
  // Equality is exact because the float version also computes its weights in double and rounds
  // only when storing.
  for (size_t k = 0; k < single.size(); ++k) EXPECT_EQ(single[k], static_cast<float>(twice[k]));
}

TEST(VecWindowsTest, RefusesShortSpansAndBadBeta) {
  for (const WindowCase& w : kWindows) {
    std::vector<double> two(2, 1.0);
    EXPECT_EQ(w.apply(two), vec::kSizeError) << w.name;
    EXPECT_EQ(two, std::vector<double>(2, 1.0));
  }
  // Eight values pass the length check, so the error must come from beta.
  std::vector<double> data(8, 1.0);
  EXPECT_EQ(vec::WinKaiser<double>(data, -1), vec::kArgError);
  EXPECT_EQ(vec::WinKaiser<double>(data, NAN), vec::kArgError);
  EXPECT_EQ(data, std::vector<double>(8, 1.0));
}

}  // namespace
