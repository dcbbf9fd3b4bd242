#pragma once

#include <span>
#include <vector>

#include "dsp/vec/dft.h"
#include "dsp/vec/fft.h"
#include "dsp/vec/status.h"

// Turns the lag vector r_0 .. r_(N-1) of one frame into the values of a
// Cohen-class distribution over the frequencies 0 to a quarter of the rate.
// Kind 1 (pseudo Wigner-Ville) gives N/4 + 1 values in steps of rate / N,
// sqrt(4 max(Re X_2j - r_0 / 2, DBL_MIN)) with X the transform of 2N points
// that holds lag k at point 2k; kind 2 (Choi-Williams) gives N/2 + 1 values
// in steps of rate / (2N), sqrt(2 max(Re X_j - r_0, DBL_MIN)) with X the
// N-point transform of the lags. Only the even points of kind 1's transform
// are needed, so it runs as the transform of N/2 points of the lags folded
// in two (N points when N is odd). Power-of-two lengths go through
// vec::ComplexFft, others through vec::Dft.
class CCohenTransform {
 public:
  // False when the transform cannot be set up (N below 2, kind not 1 or 2).
  bool Init(int kind, int nLags);
  // re (and im, or empty for real lags): N values; y: GetOutputLength values.
  void Run(std::span<const double> re, std::span<const double> im, std::span<double> y);
  void Free();
  int GetOutputLength() const;
  // Whether the transform length is a power of two (vec::ComplexFft) or
  // not (vec::Dft).
  bool UsesFft() const { return m_bFft; }

 private:
  int m_nKind = 0;
  int m_nLags = 0;
  int m_nLength = 0;
  bool m_bFft = false;
  vec::ComplexFft m_fft;
  vec::Dft m_dft;
  std::vector<vec::Complex> m_input;
  std::vector<vec::Complex> m_output;
};
