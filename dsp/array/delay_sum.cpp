/*
 * Focuses microphone signals onto points in two stages: Init tabulates a delay and a gain per
 * pair, and Focus adds up the shifted, scaled signals for one point. Focus needs an Init that
 * succeeded and changes no member, so one set of tables serves any range of samples.
 */
#include "dsp/array/delay_sum.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool CDelaySum::Init(std::span<const double> xa, std::span<const double> ya, std::span<const double> za,
                     std::span<const double> xo, std::span<const double> yo, std::span<const double> zo, double c,
                     double rate) {
  // The flag is raised again only after the last pair, because a refused pair leaves the tables
  // partly filled.
  m_bReady = false;
  m_nMicrophones = static_cast<int>(std::min({xa.size(), ya.size(), za.size()}));
  m_nPoints = static_cast<int>(std::min({xo.size(), yo.size(), zo.size()}));
  const size_t pairs = static_cast<size_t>(m_nMicrophones) * static_cast<size_t>(m_nPoints);
  m_delays.assign(pairs, 0.0);
  m_gains.assign(pairs, 0.0);
  for (int o = 0; o < m_nPoints; ++o)
    for (int a = 0; a < m_nMicrophones; ++a) {
      const double ex = xo[o] - xa[a], ey = yo[o] - ya[a], ez = zo[o] - za[a];
      const double r = std::sqrt(ex * ex + ey * ey + ez * ez);
      // The divisor is the full microphone count, so where Focus leaves out one of three
      // microphones the sum is not scaled up to make good.
      const double d = r / c * rate, g = 1.0 / r / m_nMicrophones;
      // A point on a microphone has no finite gain.
      if (!(r > 0.0) || !std::isfinite(d) || !std::isfinite(g)) return false;
      m_delays[Pair(o, a)] = d;
      m_gains[Pair(o, a)] = g;
    }
  m_bReady = true;
  return true;
}

void CDelaySum::Focus(const double* const* signals, int length, int o, int begin, int count, double* y) const {
  std::fill(y, y + count, 0.0);
  for (int a = 0; a < m_nMicrophones; ++a) {
    // The shift is the same for every n: s(n + d) lies between samples
    // n + floor(d) and n + floor(d) + 1, at the fraction of d.
    const double d = Delay(o, a);
    if (!(d > -begin - count - 1.0 && d < length)) continue;
    const double whole = std::floor(d), fraction = d - whole;
    const int shift = static_cast<int>(whole);
    const int first = std::max(begin, -shift);
    // The upper neighbour must exist too: 6 samples and d = 2.5 give shift 2 and an end of 3, so y
    // stays 0 from n = 3.
    const auto end = static_cast<int>(std::min<int64_t>(int64_t{begin} + count, int64_t{length} - 1 - shift));
    const double g = Gain(o, a);
    const double* s = signals[a];
    for (int n = first; n < end; ++n) {
      const double x = s[n + shift];
      y[n - begin] += g * (x + fraction * (s[n + shift + 1] - x));
    }
  }
}
