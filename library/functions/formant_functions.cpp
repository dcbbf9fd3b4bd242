#include "library/functions/formant_functions.h"

#include <algorithm>
#include <cmath>

#include "dsp/tracking/formant_tracker.h"

// (mode, C, V, R, dt [, unit [, minlen]]): mode 0 candidates are
// frequencies, mode 1 (frequency, bandwidth) column pairs; V the voicing per
// frame (any other shape: one segment); R one row (low, high, frequency
// tolerance, bandwidth tolerance) per formant, the tolerances per unit of
// time (default dt); minlen the shortest segment duration (at least 2 dt).
ZEQ_BUILTIN(BuiltinFORMANTS) {
  if (!args[0].IsScalar() || !args[4].IsScalar()) return false;
  const int32_t mode = TruncatedOption(ScalarValue(args[0]));
  const CNumMatrix &c = args[1], &v = args[2], &r = args[3];
  const double dt = ScalarValue(args[4]);
  const int m = c.GetRows(), perFrame = mode == 1 ? c.GetColumns() / 2 : c.GetColumns();
  if ((mode != 0 && mode != 1) || m < 2 || perFrame < 2 || r.GetRows() < 3 || r.GetColumns() != 4 || !(dt > 0.0)) {
    return false;
  }
  const double given = ScalarOr(argCount, args, 5, dt);
  const double unit = given > 0.0 ? given : dt;
  const double minLength = std::max(2.0 * dt, ScalarOr(argCount, args, 6, 2.0 * dt));
  const double shortest = std::floor(minLength / dt + 0.5);
  if (!(shortest < m / 2.0 + 1.0)) return false;  // also guards the conversion below
  const int minFrames = std::max(2, static_cast<int>(shortest));
  if (m < 2 * minFrames) return false;

  SFormantCandidates candidates;
  candidates.m_nFrames = m;
  candidates.m_nPerFrame = perFrame;
  candidates.m_frequency.resize(static_cast<size_t>(m) * perFrame);
  if (mode == 1) candidates.m_bandwidth.resize(candidates.m_frequency.size());
  for (int t = 0; t < m; ++t) {
    for (int j = 0; j < perFrame; ++j) {
      const size_t at = static_cast<size_t>(t) * perFrame + j;
      candidates.m_frequency[at] = c.GetAt(t, mode == 1 ? 2 * j : j);
      if (mode == 1) candidates.m_bandwidth[at] = c.GetAt(t, 2 * j + 1);
    }
  }
  std::vector<bool> voiced;
  if (v.GetRows() == m && v.GetColumns() == 1) {
    for (int t = 0; t < m; ++t) voiced.push_back(v.GetAt(t, 0) > 0.0);
  }
  const double perFrameOfUnit = dt / unit;
  std::vector<SFormantRange> formants(r.GetRows());
  for (int f = 0; f < r.GetRows(); ++f) {
    SFormantRange& range = formants[f];
    range.m_dLow = r.GetAt(f, 0);
    range.m_dHigh = r.GetAt(f, 1);
    const double tolerance = r.GetAt(f, 2), bandwidth = r.GetAt(f, 3);
    range.m_dTolerance = (tolerance != 0.0 ? tolerance : (range.m_dHigh - range.m_dLow) / 2.0) * perFrameOfUnit;
    range.m_dBandwidthTolerance = (bandwidth > 0.0 ? bandwidth : 30.0) * perFrameOfUnit;
  }
  const std::vector<double> tracks = TrackFormants(candidates, voiced, formants, minFrames);
  const int count = static_cast<int>(formants.size());
  if (!result.Allocate(m, count)) return false;
  for (int t = 0; t < m; ++t) {
    for (int f = 0; f < count; ++f) *result.GetElementPtr(t, f) = tracks[static_cast<size_t>(t) * count + f];
  }
  return true;
}
