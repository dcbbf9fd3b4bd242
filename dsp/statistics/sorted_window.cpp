/*
 * Holds the window twice, as a ring that knows which value is oldest and as an ascending vector
 * from which quantiles are read. Reset must precede Add, since the ring's length is the capacity.
 */
#include "dsp/statistics/sorted_window.h"

#include <algorithm>
#include <cmath>

#include "dsp/statistics/level_descriptors.h"

namespace {

// Ranking NaN above every number keeps the ordering strict, so the binary searches can find a NaN
// too.
bool NanLastInWindow(double a, double b) { return a < b || (!std::isnan(a) && std::isnan(b)); }

}  // namespace

void CSortedWindow::Reset(int n) {
  m_ring.assign(static_cast<size_t>(std::max(n, 1)), 0.0);
  m_sorted.clear();
  m_sorted.reserve(m_ring.size());
  m_nNext = 0;
}

void CSortedWindow::Add(double v) {
  if (m_sorted.size() == m_ring.size()) {
    const double old = m_ring[m_nNext];
    // The first of the equal values: any one of them is the same value.
    const auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), old, NanLastInWindow);
    m_sorted.erase(it);
  }
  m_ring[m_nNext] = v;
  m_nNext = (m_nNext + 1) % m_ring.size();
  m_sorted.insert(std::upper_bound(m_sorted.begin(), m_sorted.end(), v, NanLastInWindow), v);
}

double CSortedWindow::Quantile(double fraction) const {
  return QuantileOfAscending(m_sorted.data(), Count(), fraction);
}
