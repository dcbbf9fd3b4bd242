/*
 * Low-passes 16-bit samples in integer arithmetic and scores how well a frame repeats at each
 * period of a range. The two parts share no state: the filter carries its delay words between
 * calls, while the estimate depends on its arguments alone.
 */
#include "dsp/tracking/periodicity_estimator.h"

#include <algorithm>

namespace {

struct SSection {
  int32_t m_b0, m_b1, m_b2, m_a1, m_a2;
};
// At 0 Hz the sections have gains of 2001 / 1842 = 1.086 and 2001 / 2176 = 0.920, together about
// 0.999. A full-scale constant therefore already saturates in the first section.
constexpr SSection kSections[2] = {{500, 1001, 500, -22366, 7824}, {500, 1001, 500, -26406, 12198}};

constexpr int kShift = 14;
constexpr int64_t kHalf = int64_t{1} << (kShift - 1);

int16_t Saturate(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

}  // namespace

void PeriodicityLowPass::Filter(std::span<const int16_t> in, std::span<int16_t> out) {
  const size_t n = std::min(in.size(), out.size());
  for (size_t i = 0; i < n; ++i) {
    int64_t x = in[i];
    for (size_t s = 0; s < 2; ++s) {
      const SSection& c = kSections[s];
      int32_t& d1 = m_delay[2 * s];
      int32_t& d2 = m_delay[2 * s + 1];
      // The words hold b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2] and
      // b2 x[n-1] - a2 y[n-1], below 2^31 in magnitude for 16-bit x and y.
      const int64_t y = Saturate((c.m_b0 * x + d1 + kHalf) >> kShift);
      // This needs the old d2, so it must come before d2 is overwritten. Feeding back the
      // saturated y keeps the words within their bound.
      d1 = static_cast<int32_t>(c.m_b1 * x - c.m_a1 * y + d2);
      d2 = static_cast<int32_t>(c.m_b2 * x - c.m_a2 * y);
      x = y;
    }
    out[i] = static_cast<int16_t>(x);
  }
}

int32_t EstimatePeriodicity(std::span<const int16_t> s, int32_t nMinPeriod, int32_t nMaxPeriod, int32_t* pPeriod) {
  const int64_t nLength = static_cast<int64_t>(s.size());
  if (nMinPeriod < 6 || nMaxPeriod <= nMinPeriod || nLength <= nMaxPeriod || nLength > 1024 ||
      nLength > 16 * int64_t{nMinPeriod})
    return -1;
  // Sums of at most 1024 squares of 16-bit values are exact in doubles.
  double energy = 0.0;
  for (int16_t v : s) energy += static_cast<double>(v) * v;
  int32_t best = 0;
  int32_t nBestPeriod = 0;
  for (int32_t p = nMinPeriod; p <= nMaxPeriod; ++p) {
    double i0 = 0.0;
    double i1 = 0.0;
    for (int64_t j = 0; j < p; ++j) {
      double sum = 0.0;
      double squares = 0.0;
      int64_t count = 0;
      // The frame is longer than p, so each phase has at least one sample and count is never 0.
      for (int64_t n = j; n < nLength; n += p, ++count) {
        const double v = s[static_cast<size_t>(n)];
        sum += v;
        squares += v * v;
      }
      i0 += sum * sum / static_cast<double>(count);
      i1 += squares / static_cast<double>(count);
    }
    if (!(energy - i1 > 0.0 && i0 - i1 > 0.0)) continue;
    const double ratio = (i0 - i1) / (energy - i1) * 32768.0;
    // An exact repeat gives a ratio of 1, or 32768, which is capped to 32767.
    const int32_t value = static_cast<int32_t>(std::min(ratio, 32767.0));
    if (value > best) {
      best = value;
      nBestPeriod = p;
    }
  }
  if (pPeriod) *pPeriod = nBestPeriod;
  return best;
}
