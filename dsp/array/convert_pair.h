#pragma once

#include <cmath>

// How the array analysers hand out a pair of numbers (a, b), a going to the
// first output and b to the second: type 2 the level of each, 20 log10;
// 3 the magnitude and the angle atan2(a, b); 4 the power level, 10 log10,
// and the same angle; any other type the pair itself. The angle takes a as
// its first argument whatever a holds, so callers decide what it means.
inline void ConvertPair(int type, double a, double b, double* first, double* second) {
  switch (type) {
    case 2:
      *first = 20.0 * std::log10(a);
      *second = 20.0 * std::log10(b);
      break;
    case 3:
      *first = std::sqrt(a * a + b * b);
      *second = std::atan2(a, b);
      break;
    case 4:
      *first = 10.0 * std::log10(a * a + b * b);
      *second = std::atan2(a, b);
      break;
    default:
      *first = a;
      *second = b;
      break;
  }
}
