/*
 * Compares the array functions with their scalar counterparts, element by element, with the
 * instruction set capped at each level in turn. The cap stays in force between calls, so each test
 * ends by raising it to the widest level for whatever runs next. Outputs start at -99, a value no
 * case expects, so an element that is never written fails.
 */
#include "dsp/numeric/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/numeric/round_half_up.h"

namespace {

// Every vector function against its scalar twin, on every instruction set
// this processor has, over lengths that leave every tail, with special
// values in the lanes.
TEST(VectorMathTest, MatchesTheScalarFunctions) {
  const double nan = std::nan("");
  // The value just below 0.5 is there for the rounding: adding 0.5 to it in double gives 1.0,
  // whose floor is 1 rather than 0.
  std::vector<double> x = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.5, -2.5, 1e-300, 3.14159, -7.25, 100.0,
                           700.0, 1e6, -1e6, INFINITY, -INFINITY, nan, 0.49999999999999994, 4.5, 12.0};
  const struct {
    void (*m_pfnVector)(const double*, double*, int);
    double (*m_pfnScalar)(double);
    const char* m_pszName;
  } kFunctions[] = {
      {VectorSin, [](double v) { return std::sin(v); }, "sin"},
      {VectorCos, [](double v) { return std::cos(v); }, "cos"},
      {VectorTan, [](double v) { return std::tan(v); }, "tan"},
      {VectorAsin, [](double v) { return std::asin(v); }, "asin"},
      {VectorAcos, [](double v) { return std::acos(v); }, "acos"},
      {VectorAtan, [](double v) { return std::atan(v); }, "atan"},
      {VectorExp, [](double v) { return std::exp(v); }, "exp"},
      {VectorLog, [](double v) { return std::log(v); }, "log"},
      {VectorLog10, [](double v) { return std::log10(v); }, "log10"},
      {VectorSqrt, [](double v) { return std::sqrt(v); }, "sqrt"},
      {VectorFloor, [](double v) { return std::floor(v); }, "floor"},
      {VectorRoundHalfUp, RoundHalfUp, "round"},
  };
  for (EVectorLevel level : {EVectorLevel::kScalar, EVectorLevel::kAvx2, EVectorLevel::kAvx512}) {
    LimitVectorLevel(level);
    for (const auto& f : kFunctions) {
      // For lanes of four and eight, 3 is a tail alone, 7 is 4 + 3, 9 is 8 + 1 and the full 21 is
      // 16 + 5. Only the full length reaches the infinities and the NaN, at indexes 15 to 17.
      for (int n : {0, 3, 4, 7, 9, static_cast<int>(x.size())}) {
        std::vector<double> y(n, -99);
        f.m_pfnVector(x.data(), y.data(), n);
        for (int i = 0; i < n; ++i) {
          SCOPED_TRACE(testing::Message() << f.m_pszName << "(" << x[i] << ") level " << static_cast<int>(level));
          const double want = f.m_pfnScalar(x[i]);
          if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(y[i]));
          } else if (std::isinf(want) || want == 0.0) {
            // A relative tolerance fails here: it is 0 for a zero, and infinity minus infinity is
            // NaN. Either sign of zero passes, as -0.0 equals 0.0.
            EXPECT_EQ(y[i], want);
          } else {
            // Near 1.0 doubles lie 2.2e-16 apart, so an error of one step passes and two fail.
            EXPECT_NEAR(y[i], want, 4e-16 * std::fabs(want));
          }
        }
      }
    }
  }
  LimitVectorLevel(EVectorLevel::kAvx512);
}

// atan2 on every instruction set over every pair of special values, in
// every quadrant and on the axes (signed zeros included).
TEST(VectorMathTest, Atan2MatchesTheScalarFunction) {
  const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1e-300, -3.14159, 1e6, INFINITY, -INFINITY, std::nan("")};
  std::vector<double> y, x;
  // Twelve values give 144 pairs, a multiple of eight, so this test leaves no tail.
  for (double a : values)
    for (double b : values) y.push_back(a), x.push_back(b);
  for (EVectorLevel level : {EVectorLevel::kScalar, EVectorLevel::kAvx2, EVectorLevel::kAvx512}) {
    LimitVectorLevel(level);
    std::vector<double> out(y.size(), -99);
    VectorAtan2(y.data(), x.data(), out.data(), static_cast<int>(y.size()));
    for (size_t i = 0; i < y.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "atan2(" << y[i] << ", " << x[i] << ") level " << static_cast<int>(level));
      const double want = std::atan2(y[i], x[i]);
      // Zeros are compared by sign bit because == cannot tell them apart: atan2(-0.0, 1.0) is
      // -0.0.
      if (std::isnan(want)) EXPECT_TRUE(std::isnan(out[i]));
      else if (want == 0.0) EXPECT_EQ(std::signbit(out[i]), std::signbit(want)) << out[i];
      else EXPECT_NEAR(out[i], want, 4.5e-16 * std::fabs(want));
    }
  }
  LimitVectorLevel(EVectorLevel::kAvx512);
}

}  // namespace
