/*
 * Runs a recursive filter sample by sample; for whole arrays, four extra zero inputs push out the
 * tail so that the outputs can move four places earlier.
 */
#include "dsp/filters/rasta_filter.h"

double CRastaFilter::Step(double x) {
  const double y = 0.2 * x + 0.1 * m_x[0] - 0.1 * m_x[2] - 0.2 * m_x[3] + m_dPole * m_dLast;
  m_x[3] = m_x[2];
  m_x[2] = m_x[1];
  m_x[1] = m_x[0];
  m_x[0] = x;
  m_dLast = y;
  return y;
}

void RastaAligned(const double* x, int n, double pole, double* out) {
  CRastaFilter filter(pole);
  for (int t = 0; t < n + 4; ++t) {
    const double y = filter.Step(t < n ? x[t] : 0.0);
    if (t >= 4) out[t - 4] = y;
  }
}
