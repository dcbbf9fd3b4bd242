#include "library/functions/pitch_functions.h"

#include <algorithm>

#include "dsp/tracking/pitch_autocorrelation.h"

namespace {

// Argument k when it is 1 x 1 and positive, else the fallback.
double ArgPositive(int32_t argCount, const CNumMatrix* args, int k, double fallback) {
  const double value = ScalarOr(argCount, args, k, fallback);
  return value > 0.0 ? value : fallback;
}
// A count kept in value unless argument k is 1 x 1 and positive; false when
// the count is more than a matrix holds.
bool ArgPositiveCount(int32_t argCount, const CNumMatrix* args, int k, int& value) {
  int32_t count = 0;
  if (!CountOr(argCount, args, k, value, count)) return false;
  if (count > 0) value = count;
  return true;
}

}  // namespace

// (X, fs [, dt [, fmin [, fmax [, periods [, maxcand [, silence [, voicing
// [, octave [, jump [, vuv]]]]]]]]]])
ZEQ_BUILTIN(BuiltinF0AC) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector() || !args[1].IsScalar()) return false;
  SPitchSettings s;
  s.m_dSampleRate = ScalarValue(args[1]);
  s.m_dTimeStep = ArgPositive(argCount, args, 2, 0.0);
  s.m_dFloor = ArgPositive(argCount, args, 3, s.m_dFloor);
  s.m_dCeiling = ArgPositive(argCount, args, 4, s.m_dCeiling);
  if (!ArgPositiveCount(argCount, args, 5, s.m_nPeriods) || !ArgPositiveCount(argCount, args, 6, s.m_nMaxCandidates))
    return false;
  s.m_dSilenceThreshold = ArgPositive(argCount, args, 7, s.m_dSilenceThreshold);
  s.m_dVoicingThreshold = ArgPositive(argCount, args, 8, s.m_dVoicingThreshold);
  s.m_dOctaveCost = ArgPositive(argCount, args, 9, s.m_dOctaveCost);
  s.m_dOctaveJumpCost = ArgPositive(argCount, args, 10, s.m_dOctaveJumpCost);
  s.m_dVoicedUnvoicedCost = ArgPositive(argCount, args, 11, s.m_dVoicedUnvoicedCost);
  std::vector<double> f0;
  if (!TrackPitchAc(Elements(x), x.GetRows(), s, f0) || !result.Allocate(static_cast<int>(f0.size()), 1)) return false;
  std::copy(f0.begin(), f0.end(), Elements(result));
  return true;
}
