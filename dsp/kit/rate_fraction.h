#pragma once

#include <cstdint>

// The ratio of two sampling rates, input frames per output sample, as a
// fraction p / q in lowest terms, so that a resampler counts its position in
// whole 1/q frames and never drifts: exactly for whole-number rates, and for
// other rates when a denominator up to a bound gives the ratio within 1e-9
// per unit of q. In doubles 48000 / (48000 / 44100) is 44099.99999999999:
// whole-number rates give their output lengths in integers.
struct SRateFraction {
  int64_t m_nP = 0;  // 0: no fraction (count positions in doubles)
  int64_t m_nQ = 0;
  bool m_bExact = false;  // both rates whole: p / q is their ratio exactly

  // The input length divided by the ratio, rounded down: floor(n q / p) in
  // integers for an exact fraction, floor(n / ratio) in doubles otherwise.
  int64_t OutputLength(int64_t nInputLength, double ratio) const;
};

// Rates above 0; nMaxDenominator bounds q for rates that are not whole.
SRateFraction FindRateFraction(double inRate, double outRate, int64_t nMaxDenominator);
