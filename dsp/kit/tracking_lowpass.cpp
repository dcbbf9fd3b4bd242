/*
 * Decides when a speed calls for a new filter and derives the filter's edges from it, both for
 * FilterAt on the sequential path and for Run's advance pass and its threads.
 */
#include "dsp/kit/tracking_lowpass.h"

#include <cmath>

#include "dsp/numeric/kaiser_lowpass.h"

CTrackingLowpass::CTrackingLowpass(double rate, double order, double ripple, double width, double tolerance)
    : m_fir(kFirCapacity), m_rate(rate), m_order(order), m_ripple(ripple), m_width(width), m_tolerance(tolerance) {}

bool CTrackingLowpass::NeedsDesign(double speed) const {
  // Measured from the last designed speed, not the previous sample, so a slow drift adds up.
  return speed > 0.0 && (!m_bDesigned || std::abs(speed - m_lastSpeed) > m_tolerance);
}

bool CTrackingLowpass::IsDesignable(double speed) const {
  const double stop = speed * m_order;
  return KaiserHalfLength(m_ripple, m_rate, std::max(0.0, stop - m_width), stop) >= 0;
}

void CTrackingLowpass::Design(CSymFir& fir, double speed) const {
  const double stop = speed * m_order;
  // A design the parameters refuse leaves the filter as it was.
  fir.DesignKaiser(m_ripple, m_rate, std::max(0.0, stop - m_width), stop);
}

double CTrackingLowpass::FilterAt(const double* x, int n, int i, double speed) {
  if (!(speed > 0.0)) return 0.0;
  if (NeedsDesign(speed)) {
    Design(m_fir, speed);
    // Recorded even after a refused design, so that speed is not tried again at every sample.
    m_lastSpeed = speed;
    m_bDesigned = true;
    ++m_nDesigns;
  }
  double unfiltered = 0.0, filtered = 0.0;
  m_fir.ApplyAt(x, n, i, &unfiltered, &filtered);
  return filtered;
}
