#pragma once

#include <span>
#include <vector>

// Spectrum of a shaft signal over equal angle steps. Each block is
// resampled so that it spans one period of the base order, centred on the
// angle at a given sample; its lines are therefore whole multiples of that
// order. Lines are divided by the block length; the block may be windowed
// first (ComputeWindow's types, 0 for none). Synthesise inverts the lines
// into a block without further scaling.
class CAngleBlockSpectrum {
 public:
  // Allocates for blocks of `length` samples (at least one).
  void Init(double baseOrder, int length, int windowType);

  // Analyses the block of `x` centred on sample `s`, where `angle` gives
  // the shaft angle of each of the `n` samples; returns the centre angle.
  double Analyse(const double* angle, const double* x, int n, double s);
  // The block of the lines as they stand now.
  std::span<const double> Synthesise();

  int Length() const { return m_nLength; }
  std::span<double> Re() { return m_re; }
  std::span<double> Im() { return m_im; }

 private:
  double m_baseOrder = 1.0;
  int m_nLength = 0;
  int m_nWindow = 0;
  std::vector<double> m_work, m_block, m_re, m_im;
};

// Samples between successive blocks when blocks of `length` overlap by the
// fraction `overlap`: the non-overlapping share rounded, never below one.
// A fraction that is not in [0, 1) falls back to half.
int OverlapHop(double overlap, int length);
