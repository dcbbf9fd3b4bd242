/*
 * Builds triangular mel filters once and then applies them to magnitude spectra. Init lays all
 * weights end to end in one array, with a first bin and an offset for each filter, so Apply needs
 * just one dot product over adjacent bins per filter.
 */
#include "dsp/kit/mel_filter_bank.h"

#include <algorithm>
#include <cmath>

bool MelFilterBank::Init(size_t nFftLength, double rate, double fMin, double fMax, size_t nFilters, double fac1,
                         double fac2) {
  m_firstBins.clear();
  m_offsets.clear();
  m_weights.clear();
  // The comparisons are negated so that a NaN fails them too.
  if (nFftLength < 2 || nFilters < 1 || !(rate > 0.0) || !(fMin > 0.0) || !(fMax >= fMin) || fMax > rate / 2.0)
    return false;
  const double length = static_cast<double>(nFftLength);
  const double lastBin = length / 2.0;
  const double melLow = fac1 * std::log(1.0 + fMin / fac2);
  const double melHigh = fac1 * std::log(1.0 + fMax / fac2);
  std::vector<double> mels(nFilters + 2);
  std::vector<size_t> bins(nFilters + 2);
  for (size_t i = 0; i < mels.size(); ++i) {
    mels[i] = melLow + static_cast<double>(i) * (melHigh - melLow) / static_cast<double>(nFilters + 1);
    const double position = (length / rate) * fac2 * (std::exp(mels[i] / fac1) - 1.0);
    // Mel factors that make no scale (a zero, a logarithm of a negative
    // value) give no number; the outer edges may miss 0 or L / 2 by a
    // rounding only.
    if (!std::isfinite(position)) return false;
    bins[i] = static_cast<size_t>(std::clamp(position, 0.0, lastBin));
  }
  auto melOfBin = [&](size_t j) { return fac1 * std::log(1.0 + static_cast<double>(j) * (rate / length) / fac2); };
  for (size_t k = 1; k <= nFilters; ++k) {
    m_firstBins.push_back(bins[k - 1]);
    m_offsets.push_back(m_weights.size());
    m_weights.push_back(0.0f);  // the rising side starts at 0 on bin b_(k-1)
    // Edges were truncated to bins, so bins above b_(k-1) and up to b_k lie between the two mel
    // edges, which keeps the weight between 0 and 1 apart from rounding. If both edges share a
    // bin, as with fMin = fMax, the loop makes no pass and the zero difference is not divided by.
    for (size_t j = bins[k - 1] + 1; j <= bins[k]; ++j)
      m_weights.push_back(static_cast<float>((melOfBin(j) - mels[k - 1]) / (mels[k] - mels[k - 1])));
    for (size_t j = bins[k] + 1; j <= bins[k + 1]; ++j)
      m_weights.push_back(static_cast<float>((mels[k + 1] - melOfBin(j)) / (mels[k + 1] - mels[k])));
  }
  // The closing offset gives the last filter its length in Apply.
  m_offsets.push_back(m_weights.size());
  return true;
}

void MelFilterBank::Apply(std::span<const double> magnitudes, std::span<double> energies) const {
  for (size_t k = 0; k < m_firstBins.size() && k < energies.size(); ++k) {
    const float* pWeights = m_weights.data() + m_offsets[k];
    const size_t nWeights = m_offsets[k + 1] - m_offsets[k];
    const double* pBins = magnitudes.data() + m_firstBins[k];
    double energy = 0.0;
    for (size_t j = 0; j < nWeights; ++j) energy += static_cast<double>(pWeights[j]) * pBins[j];
    energies[k] = energy;
  }
}
