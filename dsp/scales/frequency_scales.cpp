/*
 * Converts frequencies and levels to logarithmic scales and back, and computes the hearing
 * threshold. A conversion whose guard fails returns a fixed value, 0 or kLogFloor, which the
 * matching inverse turns into 0.
 */
#include "dsp/scales/frequency_scales.h"

#include <cmath>

#include "dsp/numeric/vector_math.h"

double Hz2Mel(double hz) { return hz > 0.0 ? 2595.0 * std::log10(1.0 + hz / 700.0) : 0.0; }

// log10(1) is exactly 0, so the guard needs no second pass.
void Hz2MelArray(const double* hz, double* mel, int n) {
  // The logarithm's arguments are built in mel itself, which lets hz and mel be one array. Zero,
  // negative and NaN inputs become 1.0, keeping VectorLog10's arguments above 0.
  for (int i = 0; i < n; ++i) mel[i] = hz[i] > 0.0 ? 1.0 + hz[i] / 700.0 : 1.0;
  VectorLog10(mel, mel, n);
  for (int i = 0; i < n; ++i) mel[i] *= 2595.0;
}

double Mel2Hz(double mel) { return mel > 0.0 ? 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0) : 0.0; }

double Hz2ERB(double hz) { return hz > 0.0 ? 16.7 * std::log10(1.0 + hz / 165.4) : 0.0; }

double ERB2Hz(double erb) { return erb > 0.0 ? 165.4 * (std::pow(10.0, 0.06 * erb) - 1.0) : 0.0; }

double Hz2Cent(double hz, double reference, double offset) {
  // An octave is 1200: 880 against a reference of 440 gives 1200 + offset.
  return hz > 0.0 && reference > 0.0 ? 1200.0 * std::log2(hz / reference) + offset : kLogFloor;
}

double Cent2Hz(double cent, double reference, double offset) {
  return cent > kLogFloor && reference > 0.0 ? reference * std::exp2((cent - offset) / 1200.0) : 0.0;
}

double Lin2Log(double x, double reference, double factor) {
  return x > 0.0 && reference > 0.0 && factor > 0.0 ? factor * std::log10(x / reference) : kLogFloor;
}

double Log2Lin(double y, double reference, double factor) {
  return y > kLogFloor && reference > 0.0 && factor > 0.0 ? reference * std::pow(10.0, y / factor) : 0.0;
}

double HearingThreshold(double hz, bool amplitude) {
  double khz = hz * 0.001;
  // Written as a negated test so that a NaN also becomes 1 kHz.
  if (!(khz > 0.0)) khz = 1.0;
  const double dip = khz - 3.3;
  // At 1 kHz this is 3.64 - 0.27 + 0.001, about 3.37 dB, or an amplitude of about 1.47.
  const double threshold = 3.64 * std::pow(khz, -0.8) - 6.5 * std::exp(-0.6 * dip * dip) + 0.001 * std::pow(khz, 4.0);
  return amplitude ? std::pow(10.0, threshold * 0.05) : threshold;
}
