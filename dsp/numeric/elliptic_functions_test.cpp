/*
 * Checks the elliptic routines against known values and against one another. An amplitude sent
 * through the incomplete integral must come back from the Jacobi functions, and a modulus turned
 * into its nome must be recovered from it.
 */
#include "dsp/numeric/elliptic_functions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(EllipticFunctionsTest, CompleteIntegralAtTheComplementaryParameter) {
  struct Case {
    double mc, expected;
  };
  // The last row lies below the switch to the logarithmic form, where -ln(1e-20) / 2 is 10 ln 10.
  const Case cases[] = {
      {1, std::numbers::pi / 2},
      {0.5, 1.8540746773013719},  // K(1/2), the lemniscate case
      {0.25, 2.1565156474996432},  // K(3/4)
      {0.75, 1.6857503548125961},  // K(1/4)
      {1e-20, std::log(4.0) + 10 * std::log(10.0)},
  };
  for (const Case& c : cases) EXPECT_NEAR(EllipticKOfComplement(c.mc), c.expected, 1e-14 * c.expected) << c.mc;
  EXPECT_EQ(EllipticKOfComplement(0), kEllipticHuge);
  EXPECT_EQ(EllipticKOfComplement(-0.1), 0);
  EXPECT_EQ(EllipticKOfComplement(1.5), 0);
  // The asymptote and the mean meet where the series hands over.
  EXPECT_NEAR(EllipticKOfComplement(1e-15), std::log(4.0) - 0.5 * std::log(1e-15), 1e-12);
}

TEST(EllipticFunctionsTest, IncompleteIntegralAndJacobiFunctionsInvertEachOther) {
  // The values reach all three ranges of JacobiElliptic: the first two its small-m form, the last
  // its form near 1, the others the descending sequence.
  for (double m : {0.0, 1e-12, 0.1, 0.5, 0.9, 0.999999, 0.99999999999}) {
    const double k = EllipticKOfComplement(1 - m);
    if (m > 0 && m < 0.99) {
      EXPECT_NEAR(EllipticF(std::numbers::pi / 2, m), k, 1e-13 * k) << m;
      // Raising the amplitude by pi adds two complete integrals, which tests the count of half
      // turns in EllipticF.
      EXPECT_NEAR(EllipticF(0.4 + std::numbers::pi, m), EllipticF(0.4, m) + 2 * k, 1e-12) << m;
    }
    for (double phi : {-1.2, 0.1, 0.7, 1.5}) {
      const double u = EllipticF(phi, m);
      double sn, cn, dn;
      JacobiElliptic(u, m, sn, cn, dn);
      EXPECT_NEAR(sn, std::sin(phi), 1e-12) << "m " << m << " phi " << phi;
      EXPECT_NEAR(cn, std::cos(phi), 1e-12) << "m " << m << " phi " << phi;
      EXPECT_NEAR(dn, std::sqrt(1 - m * std::sin(phi) * std::sin(phi)), 1e-12) << "m " << m << " phi " << phi;
    }
  }
  EXPECT_EQ(EllipticF(0.3, 0), 0.3);
  // At m = 1 the integral ln tan(pi/4 + phi/2) equals atanh(sin phi).
  EXPECT_NEAR(EllipticF(0.3, 1), std::atanh(std::sin(0.3)), 1e-15);
  EXPECT_EQ(EllipticF(std::numbers::pi / 2, 1), kEllipticHuge);
  double sn, cn, dn;
  JacobiElliptic(0.5, 1.2, sn, cn, dn);
  EXPECT_EQ(sn, 0);
  EXPECT_EQ(dn, 0);
}

TEST(EllipticFunctionsTest, ModulusFromNome) {
  for (double k : {0.01, 0.3, 0.7, 0.99}) {
    // The nome is exp(-pi K(1 - k^2) / K(k^2)); the arguments look swapped because the function
    // takes the complement.
    const double q = std::exp(-std::numbers::pi * EllipticKOfComplement(k * k) / EllipticKOfComplement(1 - k * k));
    EXPECT_NEAR(EllipticModulusFromNome(q), k, 1e-13) << k;
  }
}

}  // namespace
