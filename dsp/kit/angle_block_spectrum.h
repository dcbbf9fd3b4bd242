#pragma once

#include <span>
#include <vector>

// Fourier lines of a signal taken at equal shaft-angle steps: a block of L
// values covers 1/BO turns centred on the angle at sample s, so line k
// (0 .. L/2) lies at k x BO times the shaft rate. Lines carry a factor 1/L;
// an optional window (ComputeWindow's types, 0 for none) weights the block
// first, and Synthesise turns the lines back into a block without scaling.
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
