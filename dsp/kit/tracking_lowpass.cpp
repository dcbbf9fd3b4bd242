#include "dsp/kit/tracking_lowpass.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kFirCapacity = 10000;
}

CTrackingLowpass::CTrackingLowpass(double rate, double order, double ripple, double width, double tolerance)
    : m_fir(kFirCapacity), m_rate(rate), m_order(order), m_ripple(ripple), m_width(width), m_tolerance(tolerance) {}

double CTrackingLowpass::FilterAt(const double* x, int n, int i, double speed) {
  if (!(speed > 0.0)) return 0.0;
  if (!m_bDesigned || std::abs(speed - m_lastSpeed) > m_tolerance) {
    const double stop = speed * m_order;
    m_fir.DesignKaiser(m_ripple, m_rate, std::max(0.0, stop - m_width), stop);
    m_lastSpeed = speed;
    m_bDesigned = true;
    ++m_nDesigns;
  }
  double unfiltered = 0.0, filtered = 0.0;
  m_fir.ApplyAt(x, n, i, &unfiltered, &filtered);
  return filtered;
}
