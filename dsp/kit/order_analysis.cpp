#include "dsp/kit/order_analysis.h"

#include <algorithm>
#include <cmath>

double TachoFrequency(const double* x, int n, double fs, double pulsesPerRevolution) {
  if (n < 1) return 0.0;
  const auto [low, high] = std::minmax_element(x, x + n);
  const double quarter = (*high - *low) * 0.25;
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
  const double p = (after - before) / 2, d = (before + after) / 2 - middle;
  offset = d != 0.0 ? -p / (2 * d) : 0.0;
  level = d != 0.0 ? middle + (d * offset + p) * offset : middle;
}

}  // namespace

double PeakLevel(const double* a, int m, int lo, int hi) {
  const int b = static_cast<int>(std::max_element(a + lo, a + hi + 1) - a);
  if (b < 1 || b >= m - 1 || a[b - 1] > a[b] || a[b + 1] > a[b]) return a[b];
  double offset, level;
  Parabola(a[b - 1], a[b], a[b + 1], offset, level);
  return level;
}

double CriticalBandRate(double f) {
  if (f <= 0.0) return 0.0;
  return 13.0 * std::atan(0.00076 * f) + 3.5 * std::atan((f / 7500.0) * (f / 7500.0));
}

std::vector<STonalPeak> TonalPeaksMasking(const double* levels, int n, double df) {
  struct SFound {
    double m_dFrequency, m_dLevel;
  };
  std::vector<SFound> found;
  for (int i = 2; i < n - 2;) {
    const double l = levels[i];
    if (l - 3.0 >= (levels[i - 2] + levels[i + 2]) / 2 && l >= levels[i - 1] && l >= levels[i + 1]) {
      double offset, level;
      Parabola(levels[i - 1], l, levels[i + 1], offset, level);
      found.push_back({(i + offset) * df, level});
      i += 3;
    } else {
      ++i;
    }
  }
  std::vector<double> rates(found.size());
  for (size_t k = 0; k < found.size(); ++k) rates[k] = CriticalBandRate(found[k].m_dFrequency);
  std::vector<STonalPeak> peaks;
  for (size_t k = 0; k < found.size() && found[k].m_dFrequency <= 16000.0; ++k) {
    double masking = 0.0;
    for (size_t j = k; j-- > 0;) {
      const double attenuation = (rates[k] - rates[j]) * 24.0;
      if (attenuation >= 40.0) break;
      masking += std::pow(10.0, (found[j].m_dLevel - attenuation) / 20.0);
    }
    for (size_t j = k + 1; j < found.size(); ++j) {
      const double attenuation = (rates[j] - rates[k]) * 27.0;
      if (attenuation >= 40.0) break;
      masking += std::pow(10.0, (found[j].m_dLevel - attenuation) / 20.0);
    }
    const double power = std::pow(10.0, found[k].m_dLevel / 10.0);
    peaks.push_back({found[k].m_dFrequency, power, masking > 1.0 ? power / (masking * masking) : power});
  }
  return peaks;
}
