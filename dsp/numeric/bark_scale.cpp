/*
 * Converts between hertz and Bark, inverting the rising forward formula by halving a bracket.
 */
#include "dsp/numeric/bark_scale.h"

#include <cmath>

double HzToBark(double dHz) {
  if (!(dHz > 0)) return 0;
  return 13 * std::atan(0.00076 * dHz) + 3.5 * std::atan(dHz * dHz / (7500.0 * 7500.0));
}

double BarkToHz(double dBark) {
  if (dBark == 0) return 0;
  double dLow = 0, dHigh = 25000, dMiddle = 0;
  // Bark values beyond the bracket's ends drive the result towards 0 or 25000.
  for (int nStep = 0; nStep < 24; ++nStep) {
    dMiddle = (dLow + dHigh) / 2;
    const double dValue = HzToBark(dMiddle);
    if (std::fabs(dValue - dBark) <= 1e-5) break;
    if (dValue < dBark) dLow = dMiddle;
    else dHigh = dMiddle;
  }
  return dMiddle;
}
