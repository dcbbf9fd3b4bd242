/*
 * Sizes and fills a Kaiser-windowed sinc lowpass. KaiserHalfLength checks the parameters and gives
 * the length, which DesignKaiserLowpass then takes without checking anything again.
 */
#include "dsp/numeric/kaiser_lowpass.h"

#include <cmath>

#include "dsp/numeric/bessel_i0.h"

namespace {

constexpr double kInverse2872 = 0.034818941504178275;  // nearest double to 1 / 28.72

double Attenuation(double ripple) { return -20.0 * std::log10(ripple); }

double KaiserBeta(double attenuation) {
  if (attenuation > 50.0) return 0.1102 * (attenuation - 8.7);
  if (attenuation > 21.0) return 0.5842 * std::pow(attenuation - 21.0, 0.4) + 0.07886 * (attenuation - 21.0);
  return 0.0;
}

}  // namespace

int KaiserHalfLength(double ripple, double rate, double f1, double f2) {
  // The negated comparisons refuse NaN as well, for which a plain <= would be false.
  if (!(ripple > 0.0) || !(rate > 0.0) || !(f2 > f1)) return -1;
  // A ripple of 0.001 is 60 dB; with a transition of 0.05 of the rate, 52.05 / 28.72 / 0.05 is
  // about 36.2, so N is 37.
  const double length = 1.0 + std::trunc((Attenuation(ripple) - 7.95) * kInverse2872 / ((f2 - f1) / rate));
  // Tested while still a double, since converting an infinite or oversized value to int is
  // undefined.
  if (!(length >= 1.0 && length <= kMaxKaiserHalfLength)) return -1;
  return static_cast<int>(length);
}

void DesignKaiserLowpass(double ripple, double rate, double f1, double f2, int halfLength, double* window,
                         double* ideal, double* coefficients) {
  const double pi = std::atan2(0.0, -1.0);
  const double cutoff = (f1 + f2) / (2.0 * rate);
  const double beta = KaiserBeta(Attenuation(ripple));
  const double i0Beta = BesselI0(beta);
  const double lengthSquared = static_cast<double>(halfLength) * halfLength;
  ideal[0] = 2.0 * cutoff;
  for (int k = 1; k <= halfLength; ++k) ideal[k] = std::sin(2.0 * pi * cutoff * k) / (pi * k);
  for (int k = 0; k <= halfLength; ++k) {
    const double radicand = 1.0 - static_cast<double>(k) * k / lengthSquared;
    // At k = halfLength the radicand is 0, so the window ends at 1 / I0(beta).
    const double r = radicand > 0.0 ? std::sqrt(radicand) : 0.0;
    window[k] = BesselI0(beta * r) / i0Beta;
    coefficients[k] = window[k] * ideal[k];
  }
}
