/*
 * Turns a pulse signal into shaft angle in revolutions and into speed, one value per sample. In
 * CTachoAngle the calls build on each other: DetectTicks finds the pulse times and raw intervals,
 * SmoothIntervals derives the intervals to use, and ComputeAngle and ComputeSpeed read those.
 * RampTachoAngle does the whole job in one pass with thresholds from the full signal and no
 * smoothing.
 */
#include "dsp/kit/tacho_angle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

CTachoAngle::CTachoAngle(int n) : m_n(std::max(n, 0)) {
  m_raw.reserve(static_cast<size_t>(m_n));
  m_smoothed.reserve(static_cast<size_t>(m_n));
}

// A pulse begins above the upper threshold and ends below the lower one, so ripple between them
// does not count. Extremes 0 and 4 give thresholds 1 and 3. The pulse time is the middle of both
// crossings: up at 10 and down at 14 gives 12.
void CTachoAngle::DetectTicks(const double* x, int window) {
  // Stays -1 without a pulse, becomes 0 at the first and then counts the intervals.
  m_nIntervals = -1;
  m_raw.clear();  // within the capacity reserved: a pulse's interval is appended
  int64_t windowEnd = -1;
  bool bHigh = false, bOpened = false;
  double rise = 0.0, previous = 0.0, mx = 0.0, mn = 0.0, lower = 0.0, upper = 0.0;
  for (int i = 0; i < m_n; ++i) {
    if (i >= windowEnd) {
      windowEnd = static_cast<int64_t>(i) + window;
      // A shorter last window keeps the earlier extremes and only widens them, so that a short
      // tail without a pulse does not set thresholds from its own ripple. With n = 250 and a
      // window of 100 this happens at sample 200.
      if (windowEnd <= m_n || !bOpened) mx = mn = x[i];
      const int64_t end = std::min<int64_t>(windowEnd, m_n);
      for (int64_t j = i + 1; j < end; ++j) {
        mx = std::max(mx, x[j]);
        mn = std::min(mn, x[j]);
      }
      const double mid = (mx + mn) / 2;
      lower = (mid + mn) / 2;
      upper = (mx + mid) / 2;
      // A signal that starts high counts as having risen at sample 0.
      if (!bOpened) bHigh = mid <= x[0];
      bOpened = true;
    }
    if (bHigh) {
      if (x[i] < lower) {
        const double t = (rise + i) / 2;
        bHigh = false;
        if (m_nIntervals > -1) {
          if (m_raw.size() < m_raw.capacity()) m_raw.push_back(t - previous);
          m_last = t;
        } else {
          m_first = m_last = t;
        }
        m_nIntervals = std::min(m_nIntervals + 1, m_n - 1);
        previous = t;
      }
    } else if (x[i] > upper) {
      bHigh = true;
      rise = i;
    }
  }
}

int CTachoAngle::SmoothIntervals(double delta, double te, double tg) {
  if (m_nIntervals < 0) return -1;
  const auto m = static_cast<ptrdiff_t>(m_nIntervals);
  // The raw intervals stand in first, so that a return of 1 still leaves ComputeAngle and
  // ComputeSpeed something to work with.
  m_smoothed.assign(m_raw.begin(), m_raw.begin() + m);
  // The extrapolation ahead of the first pulses needs two intervals.
  if (!(tg < te && tg >= 2) || m < 2) return 1;
  // The filter is designed again only when a parameter changes.
  if (!m_pFilter || delta != m_filterDelta || te != m_filterTe || tg != m_filterTg) {
    m_pFilter = std::make_unique<CFirDelayLine>(delta, 1.0, 1.0 / te, 1.0 / tg);
    m_filterDelta = delta;
    m_filterTe = te;
    m_filterTg = tg;
  }
  SmoothWith(*m_pFilter);
  double sum = 0.0;
  for (const double interval : m_smoothed) sum += interval;
  // Spreads the difference evenly so that the smoothed intervals again reach from the first pulse
  // to the last: a span of 40 over 4 intervals whose smoothed sum is 39 adds 0.25 to each.
  const double correction = (m_last - (m_first + sum)) / static_cast<double>(m);
  for (double& interval : m_smoothed) interval += correction;
  return 0;
}

void CTachoAngle::SmoothWith(CFirDelayLine& filter) {
  const std::vector<double>& r = m_raw;
  const int m = m_nIntervals;
  const int nHalf = filter.GetHalfLength();
  double delayed = 0.0, out = 0.0;
  const auto push = [&](double value) {
    filter.ProcessSample(value, &delayed, &out);
    return out;
  };
  filter.Reset(r[0]);
  for (int j = 0; j < nHalf; ++j) push(r[0]);
  if (nHalf > m) {
    // Too few intervals to fill the delay: continue the last trend.
    for (int i = 0; i < m; ++i) push(r[static_cast<size_t>(i)]);
    // With a half length of 5 and 3 intervals, two extrapolated values complete the delay and the
    // next three pushes give the results. The slope needs m >= 2, which SmoothIntervals ensures.
    const double last = r[static_cast<size_t>(m) - 1], slope = last - r[static_cast<size_t>(m) - 2];
    for (int j = 1; j <= nHalf - m; ++j) push(last + j * slope);
    for (int i = 0; i < m; ++i) m_smoothed[static_cast<size_t>(i)] = push(last + (nHalf - m + 1 + i) * slope);
    return;
  }
  for (int i = 0; i < nHalf; ++i) push(r[static_cast<size_t>(i)]);
  // Each output belongs to the interval pushed nHalf steps earlier. For m = 10 and nHalf = 3,
  // pushing r[3] yields result 0 and r[9] result 6; three repeats of r[9] then yield 7 to 9.
  for (int i = nHalf; i < m; ++i) m_smoothed[static_cast<size_t>(i - nHalf)] = push(r[static_cast<size_t>(i)]);
  for (int i = m - nHalf; i < m; ++i) m_smoothed[static_cast<size_t>(i)] = push(r[static_cast<size_t>(m) - 1]);
}

// The angle is 0 at the first pulse, negative before it, and k / T at pulse k. With T = 2, a first
// pulse at 10 and intervals of 20, sample 0 gets -0.25 and sample 30 gets 0.5. After the last
// pulse the last interval carries on.
void CTachoAngle::ComputeAngle(double pulsesPerRevolution, double* angle) const {
  const double T = pulsesPerRevolution;
  const int m = static_cast<int>(m_smoothed.size());
  if (m_nIntervals < 1 || m < 1) {
    std::fill(angle, angle + m_n, 0.0);
    return;
  }
  const double* I = m_smoothed.data();
  const double t0 = m_first;
  const auto start = [this](double tau) { return static_cast<int64_t>(std::clamp(std::floor(tau), 0.0, 1.0 * m_n)); };
  for (int64_t i = 0; i < start(t0); ++i) angle[i] = (static_cast<double>(i) - t0) / (I[0] * T);
  double tau = t0;
  for (int k = 0; k < m; ++k) {
    double next = tau + I[k];
    if (std::floor(next) > m_n) next = m_n;
    // Both ends included: a sample on a pulse keeps the later interval's value.
    const int64_t end = std::min<int64_t>(start(next), m_n - 1);
    for (int64_t i = start(tau); i <= end; ++i) angle[i] = ((static_cast<double>(i) - tau) / I[k] + k) / T;
    tau = next;
  }
  for (int64_t i = start(tau); i < m_n; ++i) angle[i] = ((static_cast<double>(i) - tau) / I[m - 1] + m) / T;
}

void CTachoAngle::ComputeSpeed(double pulsesPerRevolution, double rate, double* speed) const {
  const int m = static_cast<int>(m_smoothed.size());
  if (m_nIntervals < 1 || m < 1) {
    std::fill(speed, speed + m_n, 0.0);
    return;
  }
  const double scale = rate / pulsesPerRevolution;
  const auto start = [this](double tau) { return static_cast<int64_t>(std::clamp(std::floor(tau), 0.0, 1.0 * m_n)); };
  double tau = m_first;
  int64_t position = start(tau);
  std::fill(speed, speed + position, scale / m_smoothed[0]);
  for (int k = 0; k < m; ++k) {
    tau += m_smoothed[static_cast<size_t>(k)];
    // The maximum keeps the fill position from moving back, so the stretches join without overlap.
    // At rate 1000 and T = 2, an interval of 20 samples gives 1000 / 2 / 20 = 25 revolutions per
    // unit of time.
    const int64_t end = std::max(start(tau), position);
    std::fill(speed + position, speed + end, scale / m_smoothed[static_cast<size_t>(k)]);
    position = end;
  }
  std::fill(speed + position, speed + m_n, scale / m_smoothed[static_cast<size_t>(m) - 1]);
}

void RampTachoAngle(const double* x, int n, double pulsesPerRevolution, double rate, double* angle, double* speed) {
  std::fill(angle, angle + n, 0.0);
  std::fill(speed, speed + n, 0.0);
  if (n < 1) return;
  const double mx = *std::max_element(x, x + n), mn = *std::min_element(x, x + n);
  const double mid = (mx + mn) / 2, lower = (mid + mn) / 2, upper = (mid + mx) / 2;
  const double T = pulsesPerRevolution;
  bool bHigh = x[0] >= mid;
  double rise = 0.0, previous = 0.0, before = 0.0;
  int nPulses = 0;
  // The samples from floor(from) to end - 1 on the ramp of one interval.
  const auto ramp = [&](double from, int64_t end, double interval) {
    const double start = static_cast<float>(nPulses / T);
    const double slope = static_cast<float>(1.0 / (T * interval));
    const double rotation = rate / (T * interval);
    const int64_t first = static_cast<int64_t>(std::floor(from));
    for (int64_t i = std::max<int64_t>(first, 0); i < std::min<int64_t>(end, n); ++i) {
      angle[i] = start + static_cast<double>(i - first) * slope;
      speed[i] = rotation;
    }
  };
  for (int i = 0; i < n; ++i) {
    if (!bHigh) {
      if (x[i] > upper) {
        bHigh = true;
        rise = i;
      }
    } else if (x[i] < lower) {
      const double t = (rise + i) / 2;
      // Called before nPulses goes up, because the ramp starts at the count of pulses already
      // passed. The first ramp runs from sample 0 up to 1 / T at the first pulse, unlike
      // ComputeAngle, which puts 0 there.
      ramp(previous, static_cast<int64_t>(std::floor(t)), t - previous);
      before = previous;
      previous = t;
      ++nPulses;
      bHigh = false;
    }
  }
  // The last interval continues to the end of the signal. With a single pulse, before is 0 and the
  // interval is that pulse's time; without one the zeros stay.
  if (nPulses > 0) ramp(previous, n, previous - before);
}
