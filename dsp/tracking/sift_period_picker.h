#pragma once

// The period of one frame from the autocorrelation of its whitened signal,
// for inverse-filter pitch tracking: the highest peak in the lag range,
// refined by a parabola, counts when its height over r(0) reaches 0.35. The
// optional three-frame tracker accepts 0.3 after a voiced frame, replaces
// a frame by the mean of agreeing neighbours, extrapolates onsets and drops
// a voiced frame before an unvoiced one that disagrees with the frame
// before it; its result is the frame two calls back.
class CSiftPeriodPicker {
 public:
  // Lags in samples at rate; the tracker's history cleared.
  void Reset(bool bTracker, double rate, int nMinLag, int nMaxLag);
  // The F0 in Hz (0 unvoiced) from r (lags 0 .. nMaxLag + 1), or, without
  // r, a flush of the tracker that adds an unvoiced frame.
  double PickPeriod(const double* r);

 private:
  bool m_bTracker = true;
  double m_rate = 1.0;
  int m_nMinLag = 0, m_nMaxLag = 0;
  double m_p0 = 0.0, m_p1 = 0.0, m_p2 = 0.0;  // lags, m_p0 the newest
};
