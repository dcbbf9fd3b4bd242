#pragma once

#include <memory>
#include <vector>

#include "dsp/numeric/fir_delay_line.h"

// The shaft angle and speed of a tacho signal with a fixed number of pulses
// per revolution. A pulse is the midpoint (half-sample resolution) between
// the sample that rose above the upper threshold and the one that next fell
// below the lower one; the thresholds lie at a quarter and three quarters of
// the range of each threshold window. The pulse intervals may be smoothed by
// a linear-phase lowpass; the angle is linear between pulses.
//
// Sized once for a signal length, so that a conversion repeated over the same
// signal allocates nothing (unless the smoothing's parameters change).
class CTachoAngle {
 public:
  explicit CTachoAngle(int n);

  // Finds the pulses with thresholds taken over windows of `window` samples
  // (a window that would run past the end keeps the previous window's range
  // and extends it to the end). The starting state (high when the first
  // sample lies at or above the first window's mid level) is set once, so a
  // new window never invents or moves a pulse. A window of 0 or less finds
  // none.
  void DetectTicks(const double* x, int window);
  int PulseCount() const { return m_nIntervals + 1; }

  // Smooths the intervals with a lowpass of ripple delta, passband edge 1/te
  // and stopband edge 1/tg per pulse, corrected so they span exactly from the
  // first to the last pulse: -1 without pulses, 0 when smoothed, 1 when
  // copied (tg >= te, tg < 2, or fewer than two intervals).
  int SmoothIntervals(double delta, double te, double tg);

  // The angle in revolutions per sample (0 at the first pulse, 1/T more at
  // each further one, negative before the first; a sample on a pulse takes
  // the later interval), and the speed in revolutions per second. Without
  // an interval both are 0 everywhere.
  void ComputeAngle(double pulsesPerRevolution, double* angle) const;
  void ComputeSpeed(double pulsesPerRevolution, double rate, double* speed) const;

  const std::vector<double>& Intervals() const { return m_smoothed; }

 private:
  void SmoothWith(CFirDelayLine& filter);

  int m_n;
  int m_nIntervals = -1;  // pulses found - 1
  double m_first = 0.0, m_last = 0.0;
  std::vector<double> m_raw;       // capacity n
  std::vector<double> m_smoothed;  // capacity n
  // The smoothing filter, kept while its parameters stay.
  std::unique_ptr<CFirDelayLine> m_pFilter;
  double m_filterDelta = 0.0, m_filterTe = 0.0, m_filterTg = 0.0;
};

// The simpler conversion of the order spectrum atom: thresholds over the
// whole signal, the angle 0 at sample 0 and (m + 1)/T at pulse m, a ramp
// between pulses whose start and slope are rounded to float, and after the
// last pulse the last interval's ramp continued; the speed per sample is
// that of its ramp. Without a pulse angle and speed stay 0 everywhere.
void RampTachoAngle(const double* x, int n, double pulsesPerRevolution, double rate, double* angle, double* speed);
