#pragma once

#include <span>
#include <vector>

// The order lines of a rotating machine: the signal is read at equal steps
// of shaft angle, one base-order period per block, so every line of the
// block's FFT is a whole multiple of the base order. The lines are normalised by the block
// length, the block optionally windowed beforehand (ComputeWindow's types,
// 0 for none), and Synthesise turns the lines back into a block unscaled.
class CAngleBlockFft {
 public:
  // Makes room for blocks of `length` samples (at least one).
  void Init(double baseOrder, int length, int windowType);

  // The lines of the block of `x` around sample `centreSample` (fractions
  // allowed), `angle` holding the shaft angle of each of the `n` samples;
  // returns the shaft angle at the centre.
  double Analyse(const double* angle, const double* x, int n, double centreSample);
  // The block the current lines stand for.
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

// How far apart successive blocks start when blocks of `length` samples
// share the fraction `overlap` of their samples: at least one sample; a
// fraction of 1 or more, or below 0, counts as one half.
int OverlapHop(double overlap, int length);
