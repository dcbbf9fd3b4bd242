/*
 * Sums the power series of I0, deriving each term from the one before; the two functions differ in
 * when they stop.
 */
#include "dsp/numeric/bessel_i0.h"

#include <cmath>

namespace {
constexpr double kSmallestNormalFloat = 1.1754943508222875e-38;
}  // namespace

double BesselI0(double x) {
  const double half = x / 2.0;
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; std::isfinite(sum); ++k) {
    const double factor = half / k;
    // For x = 2 the factors are 1, 1/2, 1/3, giving terms 1, 1/4, 1/36.
    term *= factor * factor;
    sum += term;
    if (term <= kSmallestNormalFloat) break;
  }
  return sum;
}

double BesselI0Converged(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; std::isfinite(sum); ++k) {
    const double factor = x / (2.0 * k);
    term *= factor * factor;
    const double next = sum + term;
    if (next == sum) break;
    sum = next;
  }
  return sum;
}
