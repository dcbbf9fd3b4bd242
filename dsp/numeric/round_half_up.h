#pragma once

#include <cmath>

// Rounds half up through the floor: 2.5 gives 3, -2.5 gives -2, -1.4 gives -1.
// Exact for every double (adding 0.5 first would round 0.49999999999999994
// up to 1).
inline double RoundHalfUp(double x) {
  const double lower = std::floor(x);
  return x - lower >= 0.5 ? lower + 1.0 : lower;
}
