#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A band of an amplitude spectrum: the bins nearest to two edge frequencies
// and those between, with each bin's frequency and its weight (the linear
// A-weighting gain, or 1).
struct SSpectrumBand {
  int32_t m_nFirst = 0;
  int32_t m_nCount = 0;
  std::vector<double> m_frequencies;
  std::vector<double> m_weights;

  // False unless the band holds at least two bins of a spectrum of
  // nLength bins spaced df apart.
  bool Build(double fmin, double fmax, double df, size_t nLength, bool bAWeighted);
  // The band of the spectrum a, weighted and divided by the reference,
  // into out (m_nCount values).
  void Weigh(std::span<const double> a, double reference, double* out) const;
};
