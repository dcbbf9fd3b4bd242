/*
 * Holds both series to the same references and limits, so that their different stopping rules may
 * differ only by rounding.
 */
#include "dsp/numeric/bessel_i0.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BesselI0Test, BothSeriesMatchReferenceValues) {
  struct Case {
    double x, value;
  };
  // The value for -3 also covers the sign, which squaring removes from each term.
  const Case cases[] = {
      {0.0, 1.0},
      {1.0, 1.2660658777520083},
      {-3.0, 4.880792585865024},
      {5.0, 27.239871823604447},
      {10.0, 2815.7166284662545},
      {50.0, 2.9325537838493363e20},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BesselI0(c.x), c.value, 2e-15 * c.value) << c.x;
    EXPECT_NEAR(BesselI0Converged(c.x), c.value, 2e-15 * c.value) << c.x;
  }
  // At 0 the first added term is 0, so both stop at exactly 1.
  EXPECT_EQ(BesselI0(0.0), 1.0);
  EXPECT_EQ(BesselI0Converged(0.0), 1.0);
}

TEST(BesselI0Test, NonFiniteArgumentsAndOverflowEndTheSeries) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double (*i0)(double) : {&BesselI0, &BesselI0Converged}) {
    EXPECT_TRUE(std::isnan(i0(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(i0(inf), inf);
    EXPECT_EQ(i0(-inf), inf);
    EXPECT_EQ(i0(1000.0), inf);  // I0(1000) is about 2.5e432
  }
}

}  // namespace
