#pragma once

#include <cstddef>
#include <span>
#include <vector>

// Triangular filters spaced evenly on the mel scale over the magnitude
// spectrum of an FFT of L points. mel(f) = fac1 ln(1 + f / fac2); the K + 2
// edges mel_i split [mel(fMin), mel(fMax)] evenly and fall on the bins
// b_i = trunc((L / rate) fac2 (exp(mel_i / fac1) - 1)). Filter k rises over
// b_(k-1) < j <= b_k as (mel(j) - mel_(k-1)) / (mel_k - mel_(k-1)) and falls
// over b_k < j <= b_(k+1) as (mel_(k+1) - mel(j)) / (mel_(k+1) - mel_k), with
// mel(j) the mel value of bin j's frequency; weights are kept in single
// precision. Init allocates; Apply does not.
class MelFilterBank {
 public:
  // False (the bank unusable) unless L >= 2, K >= 1, rate > 0,
  // 0 < fMin <= fMax <= rate / 2 and the mel factors make a scale.
  bool Init(size_t nFftLength, double rate, double fMin, double fMax, size_t nFilters, double fac1, double fac2);
  // magnitudes: L / 2 + 1 bins; energies: K values.
  void Apply(std::span<const double> magnitudes, std::span<double> energies) const;
  size_t Filters() const { return m_firstBins.size(); }

 private:
  std::vector<size_t> m_firstBins;  // per filter: the first bin weighted
  std::vector<size_t> m_offsets;    // per filter and one past: where its weights start
  std::vector<float> m_weights;     // every filter's weights, bin by bin
};
