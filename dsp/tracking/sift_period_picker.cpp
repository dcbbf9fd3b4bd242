/*
 * Turns each frame's highest autocorrelation peak into a frequency, at once or through a three-lag
 * history that carries over between calls until Reset.
 */
#include "dsp/tracking/sift_period_picker.h"

#include <cmath>

void CSiftPeriodPicker::Reset(bool bTracker, double rate, int nMinLag, int nMaxLag) {
  m_bTracker = bTracker;
  m_rate = rate;
  m_nMinLag = nMinLag;
  m_nMaxLag = nMaxLag;
  m_p0 = m_p1 = m_p2 = 0.0;
}

double CSiftPeriodPicker::PickPeriod(const double* r) {
  double lag = 0.0;
  if (r && m_nMinLag >= 1 && m_nMinLag <= m_nMaxLag) {
    int k = m_nMinLag;
    for (int i = m_nMinLag + 1; i <= m_nMaxLag; ++i)
      if (r[i] > r[k]) k = i;
    // The strict test on the left keeps the parabola's denominator below zero.
    if (r[k] > 0.0 && r[k] >= r[k + 1] && r[k] > r[k - 1]) {
      const double c = 1.0 / ((r[k + 1] + r[k - 1]) * 0.5 - r[k]);
      const double b = (r[k + 1] - r[k - 1]) * 0.25;
      lag = k - b * c;
      const double ratio = (r[k] - b * b * c) / r[0];
      if (ratio < 0.35 && (!m_bTracker || m_p0 == 0.0 || ratio < 0.3)) lag = 0.0;
    }
  }
  if (!m_bTracker) return lag > 0.0 ? m_rate / lag : 0.0;
  const double tolerance = 0.375 * m_p2;
  // Between two unvoiced frames tolerance and mean are both 0, so lags 0, 80, 0 lose the lone 80.
  if (std::fabs(m_p0 - m_p2) <= tolerance) m_p1 = (m_p2 + m_p0) / 2.0;
  if (m_p2 == 0.0 && m_p1 != 0.0 && std::fabs(lag - m_p0) <= 0.2 * m_p1) m_p1 = 2.0 * m_p0 - lag;
  if (m_p0 == 0.0 && std::fabs(m_p1 - m_p2) > tolerance) m_p1 = 0.0;
  // The corrected lag is what the next call compares against.
  m_p2 = m_p1;
  m_p1 = m_p0;
  m_p0 = lag;
  return m_p2 > 0.0 ? m_rate / m_p2 : 0.0;
}
