/*
 * Filters single samples with a symmetric lowpass whose taps are stored from the centre outwards.
 * DesignKaiser sizes and fills the arrays; ApplyAt then serves any position, leaving samples far
 * enough from both ends to the faster ApplyInside.
 */
#include "dsp/numeric/sym_fir.h"

#include <algorithm>

#include "dsp/numeric/kaiser_lowpass.h"

// At least one coefficient must exist, because c[0] = 1 with half length 0 is the filter that
// passes samples through.
CSymFir::CSymFir(int capacity)
    : m_coefficients(std::max(capacity, 1)), m_window(m_coefficients.size()), m_ideal(m_coefficients.size()) {
  m_coefficients[0] = 1.0;
}

bool CSymFir::DesignKaiser(double ripple, double rate, double f1, double f2) {
  const int halfLength = KaiserHalfLength(ripple, rate, f1, f2);
  if (halfLength < 0) return false;
  // Half length 37 needs 38 coefficients, so a capacity of 37 or less becomes 75, which leaves
  // room for longer designs later.
  if (GetCapacity() <= halfLength) {
    const size_t capacity = 2 * static_cast<size_t>(halfLength) + 1;
    m_coefficients.assign(capacity, 0.0);
    m_window.assign(capacity, 0.0);
    m_ideal.assign(capacity, 0.0);
  }
  m_nHalfLength = halfLength;
  DesignKaiserLowpass(ripple, rate, f1, f2, halfLength, m_window.data(), m_ideal.data(), m_coefficients.data());
  return true;
}

void CSymFir::ApplyAt(const double* x, int n, int i, double* unfiltered, double* filtered) const {
  // With half length 37 and n = 200 this holds for i from 37 to 162.
  if (i >= m_nHalfLength && i < n - m_nHalfLength) {
    *unfiltered = x[i];
    *filtered = ApplyInside(x + i);
    return;
  }
  const auto inside = [n](long j) { return j >= 0 && j < n; };
  const double centre = inside(i) ? x[i] : 0.0;
  double sum = m_coefficients[0] * centre;
  for (int k = 1; k <= m_nHalfLength; ++k) {
    const long before = static_cast<long>(i) - k;
    const long after = static_cast<long>(i) + k;
    if (inside(before)) sum += m_coefficients[k] * x[before];
    if (inside(after)) sum += m_coefficients[k] * x[after];
  }
  *unfiltered = centre;
  *filtered = sum;
}

double CSymFir::ApplyInside(const double* centre) const {
  // Independent partial sums, so that the compiler may keep them in vector
  // lanes: one product per symmetric pair of taps.
  constexpr int kLanes = 8;
  const double* c = m_coefficients.data();
  double lanes[kLanes] = {};
  int k = 1;
  // Half length 37 takes k = 1 to 32 in lanes and leaves 33 to 37 to the single loop.
  for (; k + kLanes <= m_nHalfLength + 1; k += kLanes)
    for (int l = 0; l < kLanes; ++l) lanes[l] += c[k + l] * (centre[-(k + l)] + centre[k + l]);
  double sum = c[0] * centre[0];
  for (; k <= m_nHalfLength; ++k) sum += c[k] * (centre[-k] + centre[k]);
  for (const double lane : lanes) sum += lane;
  return sum;
}
