#include "dsp/kit/rate_fraction.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace {

// A whole rate that the integer arithmetic below takes without overflow:
// positions of up to 2^31 input frames counted in 1/q frames fit in 63 bits.
bool IsWholeRate(double rate) {
  return rate >= 1.0 && rate <= std::numeric_limits<int32_t>::max() && rate == std::floor(rate);
}

}  // namespace

int64_t SRateFraction::OutputLength(int64_t nInputLength, double ratio) const {
  if (!m_bExact) return static_cast<int64_t>(std::floor(static_cast<double>(nInputLength) / ratio));
  // n = a p + b gives floor(n q / p) = a q + floor(b q / p), with b q below p q.
  return nInputLength / m_nP * m_nQ + nInputLength % m_nP * m_nQ / m_nP;
}

SRateFraction FindRateFraction(double inRate, double outRate, int64_t nMaxDenominator) {
  if (IsWholeRate(inRate) && IsWholeRate(outRate)) {
    const auto in = static_cast<int64_t>(inRate);
    const auto out = static_cast<int64_t>(outRate);
    const int64_t g = std::gcd(in, out);
    return {in / g, out / g, true};
  }
  const double ratio = inRate / outRate;
  for (int64_t q = 1; q <= nMaxDenominator; ++q) {
    const double scaled = ratio * static_cast<double>(q);
    const double p = std::round(scaled);
    if (p >= 1.0 && p <= std::numeric_limits<int32_t>::max() && std::fabs(p - scaled) < 1e-9 * static_cast<double>(q))
      return {static_cast<int64_t>(p), q, false};
  }
  return {};
}
