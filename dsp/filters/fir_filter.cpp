#include "dsp/filters/fir_filter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/vec/statistics.h"

namespace {

double Sinc(double x) { return x == 0 ? 1 : std::sin(x) / x; }

}  // namespace

bool CFirFilter::Design(double f1, double f2, int length) {
  Free();
  double w1 = 2 * f1, w2 = 2 * f2;
  if (!(w1 > 0)) w1 = 0;
  if (w2 >= 1) w2 = 1;
  if (!(w1 < w2)) return false;
  const int taps = 2 * (std::max(length, 5) / 2) + 1;
  const int centre = (taps - 1) / 2;
  const double pi = std::numbers::pi;
  m_coefficients.assign(taps, 0.0);
  for (int k = 0; k <= centre; ++k) {
    double c;
    if (w1 == 0) c = w2 * Sinc(pi * w2 * k);
    else if (w2 == 1) c = k == 0 ? 1 - w1 : -w1 * Sinc(pi * w1 * k);
    else c = w2 * Sinc(pi * w2 * k) - w1 * Sinc(pi * w1 * k);
    m_coefficients[centre - k] = m_coefficients[centre + k] = c;
  }
  for (int i = 0; i < taps; ++i) m_coefficients[i] *= 0.54 - 0.46 * std::cos(2 * pi * i / (taps - 1));
  m_delay.assign(taps, 0.0);
  return true;
}

int CFirFilter::Process(const double* in, double* out, int n) {
  const size_t taps = m_coefficients.size();
  for (int i = 0; i < n; ++i) {
    if (taps == 0) {
      out[i] = in[i];
      continue;
    }
    std::copy(m_delay.begin() + 1, m_delay.end(), m_delay.begin());
    m_delay[taps - 1] = in[i];
    vec::Dot<double>(m_delay, m_coefficients, out[i]);
  }
  m_nProcessed += std::max(n, 0);
  return m_nProcessed;
}

void CFirFilter::Free() {
  m_coefficients.clear();
  m_delay.clear();
  m_nProcessed = 0;
}
