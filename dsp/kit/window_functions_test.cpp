/*
 * Checks the window generator against hand-computed samples, along with its noise gain, name
 * look-up and power-of-two helpers. Most window cases go through the Window helper, which hands
 * MakeWindow a buffer of a marker value so that untouched samples show up. Tables of cases pair
 * inputs with expected results, with many entries on either side of a limit where the behaviour
 * changes.
 */
#include "dsp/kit/window_functions.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "dsp/numeric/bessel_i0.h"

namespace {

std::vector<double> Window(int type, int n, double param, double* gain = nullptr, int normalise = 0) {
  // No expected window value is -5, so a sample that MakeWindow failed to write stands out.
  std::vector<double> w(n, -5.0);
  const double g = MakeWindow(type, normalise, w.data(), n, param);
  if (gain) *gain = g;
  return w;
}

TEST(WindowFunctionsTest, TypesOutsideTheTableAndShortLibraryShapesStayFlat) {
  struct Case {
    int type, n;
  };
  // The first three types lie outside 1 to 9. The others are library shapes with fewer than 3
  // points, which must stay flat.
  const Case cases[] = {{0, 8}, {-1, 8}, {10, 8}, {1, 1}, {2, 2}, {3, 2}, {4, 1}, {5, 2}};
  for (const Case& c : cases) {
    for (int normalise : {0, 1}) {
      double gain;
      EXPECT_EQ(Window(c.type, c.n, 0, &gain, normalise), std::vector<double>(c.n, 1.0)) << c.type;
      // Exact equality holds because a flat window makes the two power sums identical term by
      // term.
      EXPECT_EQ(gain, 1.0) << c.type << " n " << c.n;
    }
  }
}

TEST(WindowFunctionsTest, ShapeParameters) {
  struct Case {
    int type, n;
    double param;
    int k;
    double expected;
  };
  const double i0 = BesselI0Converged(8);
  // Each row checks sample k of one window. Several params sit just outside their range to show
  // the fallback: 20 for the Gaussian gives the same end value as 0, while 19.9 is still used. The
  // row {9, 9, 1, 2} has x = 2 / 8, so the exponent is -2 * 0.25 * 0.25.
  const Case cases[] = {
      {1, 5, 0, 1, 0.5},                                   // Hann
      {2, 5, 0, 0, 0.08},                                  // Hamming
      {3, 5, 0.1, 1, 0.4},                                 // Blackman alpha -0.1: alpha + 0.5 at N/4
      {3, 5, 0.3, 1, 0.34},                                // above 0.25: -0.16
      {3, 5, 0, 1, 0.34},
      {3, 5, -1, 1, 0.34},
      {4, 9, 0, 0, 1 / i0},                                // Kaiser beta 8
      {4, 9, -2, 0, 1 / i0},
      {4, 9, 3, 0, 1 / BesselI0Converged(3)},
      {5, 5, 0, 1, 0.5},                                   // Bartlett
      {9, 9, 20, 0, std::exp(-4.5)},                       // Gaussian a 3: exp(-a^2 / 2) at the ends
      {9, 9, 0, 0, std::exp(-4.5)},
      {9, 9, 19.9, 0, std::exp(-19.9 * 19.9 / 2)},
      {9, 9, 1, 2, std::exp(-2 * 0.25 * 0.25)},
      {7, 9, 0, 0, 0.3635819 - 0.4891775 + 0.1365995 - 0.0106411},
      {8, 9, 0, 0, 0.2810639 - 0.5208972 + 0.1980399},
      {6, 12, 0, 0, 0.0},                                  // tapered rectangle: two samples each end
      {6, 12, 0, 1, 0.5},
      {6, 12, 0, 2, 1.0},
      {6, 12, 0, 10, 0.5},
  };
  for (const Case& c : cases) {
    const std::vector<double> w = Window(c.type, c.n, c.param);
    EXPECT_NEAR(w[c.k], c.expected, 1e-12) << "type " << c.type << " param " << c.param << " k " << c.k;
    // Symmetry is checked over the full length, since the rows name single samples, mostly in the
    // first half.
    for (int k = 0; k < c.n; ++k) EXPECT_DOUBLE_EQ(w[k], w[c.n - 1 - k]) << "type " << c.type;
  }
  // One sample short of the first tapered length: (11 - 2) / 10 is 0.
  EXPECT_EQ(Window(6, 11, 0), std::vector<double>(11, 1.0));
  EXPECT_EQ(Window(7, 9, 0)[4], 1.0);  // the middle of an odd length is not written
  // The flat-top terms would add up to 1.000001 here, so an exact 1.0 shows that the middle was
  // skipped.
  EXPECT_EQ(Window(8, 9, 0)[4], 1.0);
}

TEST(WindowFunctionsTest, NoiseGainIsRepeatableAndNormalises) {
  double first, second, normalisedGain;
  const std::vector<double> plain = Window(1, 512, 0, &first);
  Window(1, 512, 0, &second);
  // Exact equality is intended: the noise restarts from the same seed on each call.
  EXPECT_EQ(first, second);
  // The tolerance is wide because 512 noise values only approximate the mean power of the window.
  EXPECT_NEAR(first, std::sqrt(1 / 0.375), 0.1);  // the Hann window keeps about 3/8 of the power
  const std::vector<double> normalised = Window(1, 512, 0, &normalisedGain, 1);
  EXPECT_EQ(normalisedGain, first);
  for (int k = 0; k < 512; ++k) EXPECT_DOUBLE_EQ(normalised[k], plain[k] * first);
}

TEST(WindowFunctionsTest, NoLengthWritesNothing) {
  double w = -5;
  // With no samples both power sums are 0, and 0 / 0 is NaN. Asking for normalisation must not
  // cause a write either.
  EXPECT_TRUE(std::isnan(MakeWindow(1, 1, &w, 0, 0)));
  EXPECT_TRUE(std::isnan(MakeWindow(9, 0, &w, -3, 0)));
  // Type 0 returns before the division, so its gain stays 1.0 even without samples.
  EXPECT_EQ(MakeWindow(0, 1, &w, 0, 0), 1.0);
  EXPECT_EQ(w, -5);
}

TEST(WindowFunctionsTest, TypesByName) {
  struct Case {
    const wchar_t* name;
    int type;
  };
  // "b" and "ba" test table order, and " 0 " tests the trimming of blanks. "10" and "-1" parse as
  // integers but are out of range, and "Hanningx" is longer than the name it starts with.
  const Case cases[] = {{L"HAM", 2},  {L"han", 1}, {L"b", 3},  {L"ba", 5},   {L"Gaussian", 9}, {L"nut", 7},
                        {L"9", 9},    {L"4", 4},   {L" 0 ", 0}, {L"10", -1}, {L"-1", -1},      {L"x", -1},
                        {L"", -1},    {L"Hanningx", -1}};
  for (const Case& c : cases) EXPECT_EQ(FindWindowType(c.name), c.type) << static_cast<const void*>(c.name);
  std::vector<double> w(8);
  // An unknown name gives a flat window even when normalisation is requested. The vector starts at
  // 0.0, so the ones must have been written.
  EXPECT_EQ(MakeWindowByName(L"x", 1, w.data(), 8, 0), 1.0);
  EXPECT_EQ(w, std::vector<double>(8, 1.0));
  // The string_view makes this compare characters instead of pointers.
  EXPECT_EQ(GetWindowNameTable()[4], std::wstring_view(L"Kaiser"));
  // Index 10 follows the ten names and holds the terminator that the look-up loop stops on.
  EXPECT_EQ(GetWindowNameTable()[10], nullptr);
  EXPECT_EQ(GetWindowModeTable()[2], std::wstring_view(L"tight"));
  EXPECT_EQ(GetWindowModeTable()[3], nullptr);
}

TEST(WindowFunctionsTest, PowersOfTwo) {
  struct Case {
    int n, log2, power;
  };
  // The rows straddle a power of two (1023 and 1024) and include both int extremes. For 1000, 512
  // fits and 1024 does not, hence 9.
  const Case cases[] = {{INT_MIN, 0, 1}, {0, 0, 1},       {1, 0, 1},        {2, 1, 2},
                        {1000, 9, 512},  {1023, 9, 512},  {1024, 10, 1024}, {1 << 30, 30, 1 << 30},
                        {INT_MAX, 30, 1 << 30}};
  for (const Case& c : cases) {
    EXPECT_EQ(FloorLog2(c.n), c.log2) << c.n;
    EXPECT_EQ(FloorPowerOfTwo(c.n), c.power) << c.n;
  }
}

}  // namespace
