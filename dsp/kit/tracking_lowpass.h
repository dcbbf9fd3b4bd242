#pragma once

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/kit/worker_crew.h"
#include "dsp/numeric/sym_fir.h"

// A zero-phase Kaiser lowpass whose stopband edge follows a shaft order: at a
// speed s (revolutions per second) the stopband starts at s x order Hz and
// the passband ends one transition width below (not below 0 Hz). The filter
// is redesigned only when the speed has moved by more than the tolerance
// since the last design; samples at a speed of 0 or less come out as 0.
//
// A long signal is filtered on several threads: a first pass finds where
// the designs change, then each thread filters a stretch with its own copy
// of the filter, designed as the sequential run would have it there. When
// the system gives fewer threads, fewer and longer stretches are filtered,
// the first on the caller's thread.
class CTrackingLowpass {
 public:
  // ripple <= 0 switches the filter off (the signal passes unchanged);
  // width in Hz, tolerance in revolutions per second.
  CTrackingLowpass(double rate, double order, double ripple, double width, double tolerance);

  // out[i] = x filtered at sample i for the speed speedAt(i); each run
  // starts with a design at its first positive speed.
  template <class SpeedAt>
  void Run(const double* x, int n, SpeedAt speedAt, double* out) {
    m_bDesigned = false;
    m_nDesigns = 0;
    if (!(m_ripple > 0.0)) {
      std::copy(x, x + n, out);
      return;
    }
    const int nWanted =
        n < kThreadedFrom ? 1 : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    const int nThreads = nWanted == 1 ? 1 : m_crew.Reserve(nWanted);
    if (nThreads == 1) {
      for (int i = 0; i < n; ++i) out[i] = FilterAt(x, n, i, speedAt(i));
      return;
    }
    // The designs in order: from which sample on each holds, for which speed.
    std::vector<std::pair<int, double>> designs;
    for (int i = 0; i < n; ++i)
      if (const double s = speedAt(i); NeedsDesign(s)) {
        m_bDesigned = true;
        m_lastSpeed = s;
        ++m_nDesigns;
        if (IsDesignable(s)) designs.emplace_back(i, s);
      }
    auto stretch = [&](int t) {
      const int first = static_cast<int>(static_cast<long long>(n) * t / nThreads);
      const int end = static_cast<int>(static_cast<long long>(n) * (t + 1) / nThreads);
      FilterStretch(x, n, first, end, speedAt, designs, out);
    };
    m_crew.Run(nThreads, stretch);
  }
  int Designs() const { return m_nDesigns; }

 private:
  static constexpr int kThreadedFrom = 1 << 20;

  bool NeedsDesign(double speed) const;
  bool IsDesignable(double speed) const;
  void Design(CSymFir& fir, double speed) const;
  double FilterAt(const double* x, int n, int i, double speed);

  template <class SpeedAt>
  void FilterStretch(const double* x, int n, int first, int end, SpeedAt speedAt,
                     const std::vector<std::pair<int, double>>& designs, double* out) const {
    CSymFir fir(kFirCapacity);
    // The design in force at the first sample, then each one from its sample on.
    auto next = std::upper_bound(designs.begin(), designs.end(), std::pair{first, 1e300});
    if (next != designs.begin()) Design(fir, std::prev(next)->second);
    double unfiltered = 0.0;
    for (int i = first; i < end; ++i) {
      if (next != designs.end() && next->first == i) Design(fir, (next++)->second);
      if (speedAt(i) > 0.0) fir.ApplyAt(x, n, i, &unfiltered, &out[i]);
      else out[i] = 0.0;
    }
  }

  static constexpr int kFirCapacity = 10000;
  CSymFir m_fir;
  double m_rate, m_order, m_ripple, m_width, m_tolerance;
  double m_lastSpeed = 0.0;
  bool m_bDesigned = false;
  int m_nDesigns = 0;
  CWorkerCrew m_crew;
};
