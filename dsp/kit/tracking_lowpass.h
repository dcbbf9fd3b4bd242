#pragma once

#include "dsp/numeric/sym_fir.h"

// A zero-phase Kaiser lowpass whose stopband edge follows a shaft order: at a
// speed s (revolutions per second) the stopband starts at s x order Hz and
// the passband ends one transition width below (not below 0 Hz). The filter
// is redesigned only when the speed has moved by more than the tolerance
// since the last design; samples at a speed of 0 or less come out as 0.
class CTrackingLowpass {
 public:
  // ripple <= 0 switches the filter off (the signal passes unchanged);
  // width in Hz, tolerance in revolutions per second.
  CTrackingLowpass(double rate, double order, double ripple, double width, double tolerance);

  // out[i] = x filtered at sample i for the speed speedAt(i); each run
  // starts with a design at its first positive speed.
  template <class SpeedAt>
  void Run(const double* x, int n, SpeedAt speedAt, double* out) {
    m_bDesigned = false;
    m_nDesigns = 0;
    for (int i = 0; i < n; ++i) out[i] = m_ripple > 0.0 ? FilterAt(x, n, i, speedAt(i)) : x[i];
  }
  int Designs() const { return m_nDesigns; }

 private:
  double FilterAt(const double* x, int n, int i, double speed);

  CSymFir m_fir;
  double m_rate, m_order, m_ripple, m_width, m_tolerance;
  double m_lastSpeed = 0.0;
  bool m_bDesigned = false;
  int m_nDesigns = 0;
};
