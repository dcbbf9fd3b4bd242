/*
 * Picks the run of spectrum bins between two edge frequencies once, in Build, and then scales that
 * run by the stored weights in Weigh. Build must have succeeded first, and the spectrum given to
 * Weigh must reach at least m_nFirst + m_nCount values.
 */
#include "atoms/analysis/spectrum_band.h"

#include "dsp/weighting/frequency_weighting.h"
#include "spu/atom_values.h"

bool SSpectrumBand::Build(double fmin, double fmax, double df, size_t nLength, bool bAWeighted) {
  // The + 0.5 rounds to the nearest bin: with df 10, an edge at 96 gives 10.1, bin 10.
  const double first = SaturatedTrunc(fmin / df + 0.5), last = SaturatedTrunc(fmax / df + 0.5);
  const double count = last - first + 1;
  if (!(first >= 0.0) || !(count >= 2.0) || first + count > static_cast<double>(nLength)) return false;
  m_nFirst = static_cast<int32_t>(first);
  m_nCount = static_cast<int32_t>(count);
  m_frequencies.resize(static_cast<size_t>(m_nCount));
  m_weights.resize(static_cast<size_t>(m_nCount));
  double f = m_nFirst * df;
  for (size_t j = 0; j < m_frequencies.size(); ++j) {
    m_frequencies[j] = f;
    m_weights[j] = bAWeighted ? FrequencyWeighting(f, 0) : 1.0;
    f += df;
  }
  return true;
}

void SSpectrumBand::Weigh(std::span<const double> a, double reference, double* out) const {
  const double scale = 1.0 / reference;
  for (size_t j = 0; j < m_weights.size(); ++j) out[j] = a[static_cast<size_t>(m_nFirst) + j] * m_weights[j] * scale;
}
