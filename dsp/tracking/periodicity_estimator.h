#pragma once

#include <array>
#include <cstdint>
#include <span>

// The 16-bit front end and estimator of a frame's periodicity.
//
// PeriodicityLowPass: two cascaded second-order sections in Q14,
// y[n] = (b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2]) / 2^14,
// rounded to nearest and saturated to 16 bits; a fourth-order low pass with
// unit gain at 0 Hz and -3 dB near 0.062 times the rate. The delay line
// (two words per section, transposed form) carries over from one frame to
// the next until Reset.
class PeriodicityLowPass {
 public:
  void Reset() { m_delay = {}; }
  // in and out of one length; they may be the same span.
  void Filter(std::span<const int16_t> in, std::span<int16_t> out);

 private:
  std::array<int32_t, 4> m_delay{};
};

// The least-squares periodicity of s over the periods nMinPeriod ..
// nMaxPeriod, in units of 2^-15 (0 .. 32767): for each period P the frame
// is split into P phases, I0 = sum of (phase sum)^2 / count, I1 = sum of
// (phase sum of squares) / count, E = sum of squares, R(P) = (I0 - I1) /
// (E - I1) where both differences are positive. The largest R wins, ties
// to the shorter period; 0 (period 0) when none qualifies. -1 when the
// estimate cannot run: periods below 6, an empty range, a frame not longer
// than the longest period, longer than 1024 or than 16 shortest periods.
int32_t EstimatePeriodicity(std::span<const int16_t> s, int32_t nMinPeriod, int32_t nMaxPeriod, int32_t* pPeriod);
