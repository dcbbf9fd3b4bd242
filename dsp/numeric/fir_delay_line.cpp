/*
 * Designs the taps once, then runs two rings of equal length from a single write position: one
 * keeps past inputs for the delayed copy, the other gathers output sums.
 */
#include "dsp/numeric/fir_delay_line.h"

#include "dsp/numeric/kaiser_lowpass.h"

CFirDelayLine::CFirDelayLine(double ripple, double rate, double f1, double f2) {
  const int halfLength = KaiserHalfLength(ripple, rate, f1, f2);
  m_bValid = halfLength >= 0;
  if (m_bValid) {
    m_nHalfLength = halfLength;
    m_coefficients.resize(halfLength + 1);
    std::vector<double> window(halfLength + 1);
    std::vector<double> ideal(halfLength + 1);
    DesignKaiserLowpass(ripple, rate, f1, f2, halfLength, window.data(), ideal.data(), m_coefficients.data());
  } else {
    // With N = 0 and one unit tap, both rings have one slot and each sample returns at once in
    // both outputs.
    m_coefficients.assign(1, 1.0);
  }
  m_input.assign(2 * m_nHalfLength + 1, 0.0);
  m_output.assign(m_input.size(), 0.0);
}

void CFirDelayLine::ProcessSample(double x, double* delayed, double* filtered) {
  const int length = static_cast<int>(m_input.size());
  const int pos = m_nPosition;
  m_input[pos] = x;
  int centre = pos - m_nHalfLength;
  if (centre < 0) centre += length;
  *delayed = m_input[centre];
  const int next = pos + 1 == length ? 0 : pos + 1;
  // The previous step read this slot's finished sum. It must be cleared before the scatter, which
  // adds tap N here: with N = 2 and pos = 0, centre is 3 and slots 3, 4, 0, 2, 1 are written.
  m_output[pos] = 0.0;
  m_output[centre] += x * m_coefficients[0];
  for (int k = 1; k <= m_nHalfLength; ++k) {
    int up = centre + k;
    if (up >= length) up -= length;
    int down = centre - k;
    if (down < 0) down += length;
    m_output[up] += x * m_coefficients[k];
    m_output[down] += x * m_coefficients[k];
  }
  *filtered = m_output[next];
  m_nPosition = next;
}

void CFirDelayLine::Reset(double value) {
  // The slot read j + 1 steps from now already holds the contributions of the
  // constant inputs j + 1 .. 2N steps back: taps c[|i - N|] for i > j.
  const int length = static_cast<int>(m_input.size());
  m_input.assign(length, value);
  double partial = 0.0;
  for (int j = length - 1; j >= 0; --j) {
    // Stored before tap j is added, since steps still to come supply taps 0 to j.
    m_output[(m_nPosition + j + 1) % length] = value * partial;
    const int tap = j - m_nHalfLength;
    partial += m_coefficients[tap < 0 ? -tap : tap];
  }
}
