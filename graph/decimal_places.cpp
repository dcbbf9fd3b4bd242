/*
 * Reads a step's decimals off the floor of its base-10 logarithm.
 */
#include "graph/decimal_places.h"

#include <cmath>

int GetDecimalPlaces(double x) {
  const double e = std::floor(std::log10(x));
  // log10(0) is minus infinity, which no int can hold, so isfinite sends it to 0.
  return e <= 0 && std::isfinite(e) ? static_cast<int>(-e) : 0;
}
