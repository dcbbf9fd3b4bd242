/*
 * Folds a signal onto a known period to divide out a repeating pattern, to build a mean and
 * deviation template, or to find the cyclic shift at which a signal matches such a template. A
 * buffer is loaded once, then detrended or divided by a pattern, and finally folded or unloaded.
 * Cumulative input is held as a start value and first differences, and unloading sums them up
 * again. The static functions at the end each run one such chain on a local buffer.
 */
#include "library/functions/period_fold_buffer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

// Refuses a buffer that already holds data, and needs at least four whole periods of at least four
// samples; the later steps rely on both minimums.
bool CPeriodFoldBuffer::Load(const double* values, int count, int period, bool asIs) {
  if (Holds() || !values || period < 4) return false;
  const int n = asIs ? count : count - 1;
  if (n < 1 || n / period < 4) return false;
  m_bAsIs = asIs;
  m_dStart = asIs ? 0.0 : values[0];
  m_samples.resize(n);
  // Unless taken as is, the values 3, 5, 9 are kept as start 3 and differences 2, 4.
  for (int j = 0; j < n; ++j) m_samples[j] = asIs ? values[j] : values[j + 1] - values[j];
  m_nCount = n;
  m_nPeriod = period;
  m_nPeriods = n / period;
  // Samples after the last whole period stay stored but are left out of detrending and folding:
  // 103 samples of period 10 use 100.
  m_nUsed = m_nPeriods * period;
  return true;
}

std::vector<double> CPeriodFoldBuffer::Unload() {
  std::vector<double> out;
  if (!Holds()) return out;
  if (m_bAsIs) {
    out = std::move(m_samples);
  } else {
    // One element more than there are differences: start 3 with 2, 4 gives back 3, 5, 9.
    out.resize(m_nCount + 1);
    double v = m_dStart;
    for (int j = 0; j < m_nCount; ++j) {
      out[j] = v;
      v += m_samples[j];
    }
    out[m_nCount] = v;
  }
  Release();
  return out;
}

void CPeriodFoldBuffer::Release() {
  // Clearing alone keeps the capacity, so the memory is given up by a separate request.
  m_samples.clear();
  m_samples.shrink_to_fit();
}

bool CPeriodFoldBuffer::Detrend(int method) {
  if (!Holds() || (method != 0 && method != 1)) return false;
  const int L = m_nPeriod, P = m_nPeriods, used = m_nUsed;
  if (method == 1) {
    // Every window average is computed and checked before the first division, so a refusal here
    // leaves the samples unchanged.
    std::vector<double> average(used - L + 1);
    for (int i = 0; i <= used - L; ++i) {
      average[i] = std::accumulate(&m_samples[i], &m_samples[i] + L, 0.0) / L;
      if (average[i] <= 0.0) return false;
    }
    // Divides by the window centred on the sample. With L = 10, sample 25 uses samples 20 to 29,
    // while samples 0 to 5 share the first window because of the clamp.
    for (int j = 0; j < used; ++j) m_samples[j] /= average[std::clamp(j - L / 2, 0, used - L)];
    return true;
  }
  std::vector<double> m(P);
  for (int b = 0; b < P; ++b) m[b] = std::accumulate(Period(b), Period(b) + L, 0.0) / L;
  for (int b = 0; b < P; ++b) {
    // The parabola needs a period on either side, so the first and last periods borrow the one
    // centred on their neighbour.
    const int c = std::clamp(b, 1, P - 2);
    // Slope and curvature come from three period means spaced L apart: means 1, 2, 3 give slope 1
    // / L and curvature 0, hence level 3 one period after the centre.
    const double slope = (m[c + 1] - m[c - 1]) * 0.5 / L;
    const double curvature = (m[c + 1] + m[c - 1] - 2 * m[c]) * 0.5 / L / L;
    const double centre = c * L + 0.5 * L;
    for (int j = b * L; j < (b + 1) * L; ++j) {
      const double t = j - centre;
      const double level = t * (curvature * t + slope) + m[c];
      // A level of 0 or less cannot serve as a divisor. Earlier samples are already divided by
      // then, so the callers below drop the buffer on failure.
      if (level <= 0.0) return false;
      m_samples[j] /= level;
    }
  }
  return true;
}

bool CPeriodFoldBuffer::DividePattern(const double* pattern, int offset) {
  if (!Holds() || !pattern || offset < 0) return false;
  const int L = m_nPeriod;
  const double scale = L / std::accumulate(pattern, pattern + L, 0.0);
  // Turns the pattern so that its element 0 meets sample offset: L = 10 and offset 3 give start 7,
  // and q[3] reads pattern[(7 + 3) % 10]. The outer remainder maps offset 0 to start 0.
  const int start = (L - offset % L) % L;
  std::vector<double> q(L);
  for (int i = 0; i < L; ++i) q[i] = scale * pattern[(start + i) % L];
  double before = 0.0, after = 0.0;
  for (int j = 0; j < m_nCount; ++j) {
    before += m_samples[j];
    m_samples[j] /= q[j % L];
    after += m_samples[j];
  }
  // Restores the sum from before the division. For differences this keeps the last cumulative
  // value where it was, up to rounding.
  for (double& s : m_samples) s *= before / after;
  return true;
}

void CPeriodFoldBuffer::ScaleToUnitMean(double* period, int length) {
  const double factor = 1.0 / (std::accumulate(period, period + length, 0.0) / length);
  for (int i = 0; i < length; ++i) period[i] *= factor;
}

// Rescales the stored periods in place, so that each counts equally whatever its level. The mean
// must be complete before the second loop measures deviations from it.
bool CPeriodFoldBuffer::FoldStatistics(double* mean, double* deviation) {
  if (!Holds() || !mean || !deviation) return false;
  const int L = m_nPeriod, P = m_nPeriods;
  std::fill(mean, mean + L, 0.0);
  std::fill(deviation, deviation + L, 0.0);
  for (int b = 0; b < P; ++b) {
    ScaleToUnitMean(Period(b), L);
    for (int i = 0; i < L; ++i) mean[i] += Period(b)[i] / P;
  }
  for (int b = 0; b < P; ++b) {
    for (int i = 0; i < L; ++i) deviation[i] += (Period(b)[i] - mean[i]) * (Period(b)[i] - mean[i]);
  }
  // Sample deviation; Load guarantees P >= 4, so the divisor is at least 3.
  for (int i = 0; i < L; ++i) deviation[i] = std::sqrt(deviation[i] / (P - 1));
  return true;
}

// Element s of out scores the case where reference phase 0 falls on signal phase s. The scores are
// normalised to sum to 1, or all stay 0 when nothing matches.
bool CPeriodFoldBuffer::PhaseLikelihood(const double* referenceMean, const double* referenceDeviation, double* out) {
  if (!Holds() || !referenceMean || !referenceDeviation || !out) return false;
  const int L = m_nPeriod;
  std::vector<double> mean(L), deviation(L);
  FoldStatistics(mean.data(), deviation.data());
  double sum = 0.0;
  for (int s = 0; s < L; ++s) {
    double q = 0.0;
    for (int i = 0; i < L; ++i) {
      const double t = (mean[(s + i) % L] - referenceMean[i]) / (deviation[(s + i) % L] + referenceDeviation[i]);
      q += t * t;
    }
    // exp(-308) is about 1e-134, so larger sums count as 0; a NaN sum fails the comparison and
    // gives 0 too.
    out[s] = q < 308.0 ? std::exp(-q) : 0.0;
    sum += out[s];
  }
  if (sum > 0.0) {
    for (int s = 0; s < L; ++s) out[s] /= sum;
  }
  return true;
}

bool CPeriodFoldBuffer::FindPhase(const double* values, int length, double v, int& index) {
  index = -1;
  if (length < 4 || !values || v < 3) return false;
  const int best = static_cast<int>(std::max_element(values, values + length) - values);
  // With v = 4 the best share must exceed 0.75. As v is at least 3, the bar is never below 2/3, so
  // at most one of several shares summing to 1 can pass. Otherwise the index stays -1, which is
  // still a success.
  if (values[best] > 1.0 - 1.0 / v) index = best;
  return true;
}

namespace {

// Makes the caller's vector fit; remembers whether it was made here.
bool Fit(std::vector<double>& v, int length) {
  if (static_cast<int>(v.size()) == length) return false;
  v.assign(length, 0.0);
  return true;
}

}  // namespace

bool CPeriodFoldBuffer::RemovePattern(const double* values, int count, int period, bool asIs, const double* pattern,
                                      int offset, std::vector<double>& out) {
  CPeriodFoldBuffer buffer;
  if (!buffer.Load(values, count, period, asIs) || !buffer.DividePattern(pattern, offset)) return false;
  out = buffer.Unload();
  return true;
}

bool CPeriodFoldBuffer::BuildTemplate(const double* values, int count, int period, bool asIs, int method,
                                      std::vector<double>& mean, std::vector<double>& deviation) {
  CPeriodFoldBuffer buffer;
  if (!buffer.Load(values, count, period, asIs) || !buffer.Detrend(method)) return false;
  // Whether the vectors were resized does not matter here, as FoldStatistics overwrites both.
  Fit(mean, period);
  Fit(deviation, period);
  return buffer.FoldStatistics(mean.data(), deviation.data());
}

bool CPeriodFoldBuffer::MatchTemplate(const double* values, int count, int period, bool asIs, int method,
                                      const double* referenceMean, const double* referenceDeviation,
                                      std::vector<double>& out) {
  CPeriodFoldBuffer buffer;
  if (!buffer.Load(values, count, period, asIs) || !buffer.Detrend(method)) return false;
  const bool made = Fit(out, period);
  if (buffer.PhaseLikelihood(referenceMean, referenceDeviation, out.data())) return true;
  // Empties only a vector sized in this call; one that already had the right length is left to the
  // caller.
  if (made) out.clear();
  return false;
}

bool CPeriodFoldBuffer::LocatePhase(const double* values, int count, int period, bool asIs, int method,
                                    const double* referenceMean, const double* referenceDeviation, double v,
                                    int& index) {
  // Set before any check, so each failure also leaves -1; a true return with -1 means no shift
  // stood out.
  index = -1;
  if (!referenceMean || !referenceDeviation || v < 3) return false;
  CPeriodFoldBuffer buffer;
  if (!buffer.Load(values, count, period, asIs) || !buffer.Detrend(method)) return false;
  std::vector<double> likelihood(period);
  if (!buffer.PhaseLikelihood(referenceMean, referenceDeviation, likelihood.data())) return false;
  FindPhase(likelihood.data(), period, v, index);
  return true;
}
