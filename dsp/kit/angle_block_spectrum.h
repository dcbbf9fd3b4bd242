#pragma once

#include <span>
#include <vector>

// The spectrum of one block of a signal resampled in the angle domain: L
// samples at equal angle steps spanning 1/BO revolutions, so that line k
// (0 .. L/2) is order k x BO. The block around sample s starts half a span
// before the angle at s. Lines are scaled by 1/L; the block may be weighted
// by a window (ComputeWindow's types; 0 none) before the transform, and the
// lines may be transformed back into a block (unscaled).
class CAngleBlockSpectrum {
 public:
  // Allocates for blocks of length L >= 1.
  void Init(double baseOrder, int length, int windowType);

  // The lines of the block around sample s of the signal x whose angle per
  // sample is angle (n values each); returns the angle at s.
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

// The hop between the blocks of an overlap-add of blocks of length L:
// (1 - overlap) L rounded, at least 1; an overlap outside 0 .. 1 (1 itself
// too) counts as 0.5.
int OverlapHop(double overlap, int length);
