/*
 * Turns tachometer pulses into a rotation frequency, samples amplitude spectra on an order grid
 * and finds spectral peaks with their mutual masking. The functions keep no state between calls.
 * PeakLevel and FindTonalPeaks share one parabola refinement, and masking distances come from
 * CriticalBandRate, whose steady rise with frequency the peak search relies on.
 */
#include "dsp/kit/order_analysis.h"

#include <algorithm>
#include <cmath>

double TachoFrequency(const double* x, int n, double fs, double pulsesPerRevolution, int rangeFirst) {
  if (n <= rangeFirst || n < 1) return 0.0;
  const auto [low, high] = std::minmax_element(x + rangeFirst, x + n);
  const double quarter = (*high - *low) * 0.25;
  // Two thresholds give hysteresis: an edge counts again only after a fall below lo, so ripple
  // smaller than half the range adds none.
  const double lo = *low + quarter, hi = *high - quarter;
  int s = 0;
  while (s < n && !(x[s] < lo)) ++s;
  if (s == n) return 0.0;
  bool armed = false;
  int first = -1, last = -1, count = 0;
  for (int i = s + 1; i < n; ++i) {
    if (!armed && x[i] > hi) {
      armed = true;
      if (first < 0) {
        first = i;
      } else {
        ++count;
        last = i;
      }
    } else if (armed && x[i] < lo) {
      armed = false;
    }
  }
  if (count == 0) return 0.0;
  // count is the number of intervals, not edges. Edges at 5, 15, .. 95 give (95 - 5) / 9 = 10
  // samples; with fs = 1000 and one pulse per revolution that is 100 Hz.
  const double period = static_cast<double>(last - first) / count;
  return fs / (pulsesPerRevolution * period);
}

void SampleOrderGrid(const double* y, int m, double step, int count, double* out) {
  if (!(step > 0.0) || count < 1 || m < 1) return;
  out[0] = y[0];
  for (int k = 1; k < count; ++k) {
    const double centre = k * step;
    if (step <= 1.0) {
      const double i = std::trunc(centre + 0.5);
      if (i >= m - 1) return;
      out[k] = y[static_cast<int>(i)];
    } else {
      // Step 2.5 searches bins 1 to 4 for k = 1 and 3 to 7 for k = 2, so neighbouring bands
      // overlap. The bound is tested before the casts to int.
      const double lo = std::trunc(centre - step / 2), hi = std::trunc(centre + step / 2) + 1;
      if (hi >= m - 1) return;
      out[k] = *std::max_element(y + static_cast<int>(lo), y + static_cast<int>(hi) + 1);
    }
  }
}

namespace {

// The vertex of the parabola through three levels around the middle one:
// its offset and its level.
void Parabola(double before, double middle, double after, double& offset, double& level) {
  // Levels 38, 40, 39 give p = 0.5, d = -1.5, an offset of 1/6 bin and a level of 40.04. With d =
  // 0 there is no vertex to find.
  const double p = (after - before) / 2, d = (before + after) / 2 - middle;
  offset = d != 0.0 ? -p / (2 * d) : 0.0;
  level = d != 0.0 ? middle + (d * offset + p) * offset : middle;
}

}  // namespace

double PeakLevel(const double* a, int m, int lo, int hi) {
  const int b = static_cast<int>(std::max_element(a + lo, a + hi + 1) - a);
  // The neighbours may lie outside lo..hi; a larger one there means the range cuts a slope, and
  // the bin's own level is returned.
  if (b < 1 || b >= m - 1 || a[b - 1] > a[b] || a[b + 1] > a[b]) return a[b];
  double offset, level;
  Parabola(a[b - 1], a[b], a[b + 1], offset, level);
  return level;
}

double CriticalBandRate(double f) {
  if (f <= 0.0) return 0.0;
  return 13.0 * std::atan(0.00076 * f) + 3.5 * std::atan((f / 7500.0) * (f / 7500.0));
}

void FindTonalPeaks(const double* levels, int n, double df, double frequencyLimit, double maskingRange,
                    std::vector<STonalPeak>& peaks) {
  peaks.clear();
  for (int i = 2; i < n - 2;) {
    const double l = levels[i];
    if (l - 3.0 >= (levels[i - 2] + levels[i + 2]) / 2 && l >= levels[i - 1] && l >= levels[i + 1]) {
      STonalPeak peak;
      double offset;
      Parabola(levels[i - 1], l, levels[i + 1], offset, peak.m_dLevel);
      peak.m_nBin = i;
      peak.m_dFrequency = (i + offset) * df;
      peak.m_dRate = CriticalBandRate(peak.m_dFrequency);
      peaks.push_back(peak);
      // Peaks end up at least three bins apart and in rising frequency, which the breaks in both
      // masking loops and the stop at the limit depend on.
      i += 3;
    } else {
      ++i;
    }
  }
  // The masking sum of every rated peak over all candidates in range.
  size_t rated = 0;
  for (; rated < peaks.size() && peaks[rated].m_dFrequency <= frequencyLimit; ++rated) {
    STonalPeak& peak = peaks[rated];
    double masking = 0.0;
    for (size_t j = rated; j-- > 0;) {
      const double attenuation = (peak.m_dRate - peaks[j].m_dRate) * 24.0;
      if (attenuation >= maskingRange) break;
      masking += std::pow(10.0, (peaks[j].m_dLevel - attenuation) / 20.0);
    }
    for (size_t j = rated + 1; j < peaks.size(); ++j) {
      const double attenuation = (peaks[j].m_dRate - peak.m_dRate) * 27.0;
      if (attenuation >= maskingRange) break;
      masking += std::pow(10.0, (peaks[j].m_dLevel - attenuation) / 20.0);
    }
    peak.m_dPower = std::pow(10.0, peak.m_dLevel / 10.0);
    // A 40 dB peak with one 40 dB masker 0.25 Bark below it: attenuation 6 dB, masking 10^(34/20)
    // = 50.1, so the power falls from 10^4 to 3.98 and the excess is 6 dB.
    peak.m_dUnmasked = masking > 1.0 ? peak.m_dPower / (masking * masking) : peak.m_dPower;
    peak.m_dExcess = masking > 1.1754943508222875e-38 ? peak.m_dLevel - 20.0 * std::log10(masking) : maskingRange;
  }
  peaks.resize(rated);
}

std::vector<STonalPeak> TonalPeaksMasking(const double* levels, int n, double df) {
  std::vector<STonalPeak> peaks;
  FindTonalPeaks(levels, n, df, 16000.0, 40.0, peaks);
  return peaks;
}
