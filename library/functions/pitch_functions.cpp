#include "library/functions/pitch_functions.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "dsp/tracking/pitch_autocorrelation.h"
#include "library/eval/ex_eval.h"
#include "shell/values/number_text.h"

namespace {

// Argument k when it is 1 x 1 and positive, else the fallback.
double ArgPositive(int32_t argCount, const CNumMatrix* args, int k, double fallback) {
  const double value = ScalarOr(argCount, args, k, fallback);
  return value > 0.0 ? value : fallback;
}
// A count kept in value unless argument k is 1 x 1 and positive (NaN is
// not); one above what a matrix holds refuses the call, saying which.
bool ArgPositiveCount(CExEval& eval, int32_t argCount, const CNumMatrix* args, int k, const wchar_t* name,
                      int& value) {
  const double given = ScalarOr(argCount, args, k, 0.0);
  int32_t count = 0;
  if (!(given > 0.0)) return true;
  if (!ReadCount(given, count)) {
    eval.Refuse(std::wstring(name) + L" " + FormatNumber(given) + L" is above the largest count, 2147483647");
    return false;
  }
  if (count > 0) value = count;
  return true;
}

// Why the analysis of n samples by these settings failed.
std::wstring F0acRefusal(int n, const SPitchSettings& s, EPitchFailure failure) {
  if (failure == EPitchFailure::kSilent) return L"every sample of X equals their mean";
  const double fs = s.m_dSampleRate;
  if (!(fs > 0.0)) return L"fs is no number above 0";
  if (!(s.m_dFloor < s.m_dCeiling)) return L"fmin is not below fmax";
  if (s.m_dCeiling > fs / 4.0) return L"fmax is above fs/4";
  // The first frame's window, periods / fmin, must fit twice into X. A
  // huge fs needs more samples than any integer type counts.
  const double window = s.m_nPeriods / s.m_dFloor;
  const double needed = 2.0 * window * fs;
  if (n < needed)
    return L"X holds " + std::to_wstring(n) + L" samples, two windows of periods/fmin need " +
           FormatNumber(std::ceil(needed));
  const double step = s.m_dTimeStep > 0.0 ? s.m_dTimeStep : window / 4.0;
  if (step > window / 2.0)
    return L"dt " + FormatNumber(step) + L" s is above half the window periods/fmin, " + FormatNumber(window / 2.0) +
           L" s";
  if (step * fs < 1.0)
    return L"dt " + FormatNumber(step) + L" s is shorter than one sample, 1/fs = " + FormatNumber(1.0 / fs) + L" s";
  const int half = static_cast<int>(window * fs) / 2, period = static_cast<int>(fs / s.m_dFloor);
  if (half < period)
    return L"half the window periods/fmin holds " + std::to_wstring(half) +
           L" samples, less than one period of fmin, " + std::to_wstring(period);
  return L"the settings leave no frame of X to analyse";
}

}  // namespace

// (X, fs [, dt [, fmin [, fmax [, periods [, maxcand [, silence [, voicing
// [, octave [, jump [, vuv]]]]]]]]]])
ZEQ_BUILTIN(BuiltinF0AC) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) {
    eval.Refuse(L"X is no vector");
    return false;
  }
  if (!args[1].IsScalar()) {
    eval.Refuse(L"fs is no number");
    return false;
  }
  SPitchSettings s;
  s.m_dSampleRate = ScalarValue(args[1]);
  s.m_dTimeStep = ArgPositive(argCount, args, 2, 0.0);
  s.m_dFloor = ArgPositive(argCount, args, 3, s.m_dFloor);
  s.m_dCeiling = ArgPositive(argCount, args, 4, s.m_dCeiling);
  if (!ArgPositiveCount(eval, argCount, args, 5, L"periods", s.m_nPeriods) ||
      !ArgPositiveCount(eval, argCount, args, 6, L"maxcand", s.m_nMaxCandidates))
    return false;
  s.m_dSilenceThreshold = ArgPositive(argCount, args, 7, s.m_dSilenceThreshold);
  s.m_dVoicingThreshold = ArgPositive(argCount, args, 8, s.m_dVoicingThreshold);
  s.m_dOctaveCost = ArgPositive(argCount, args, 9, s.m_dOctaveCost);
  s.m_dOctaveJumpCost = ArgPositive(argCount, args, 10, s.m_dOctaveJumpCost);
  s.m_dVoicedUnvoicedCost = ArgPositive(argCount, args, 11, s.m_dVoicedUnvoicedCost);
  s.m_plan = EPitchFramePlan::kFunction;
  SPitchTrack track;
  // Tiny steps over a long signal take minutes.
  if (!TrackPitch(Elements(x), x.GetRows(), s, track, eval.StopTest())) {
    if (track.m_failure != EPitchFailure::kStopped) eval.Refuse(F0acRefusal(x.GetRows(), s, track.m_failure));
    return false;
  }
  if (!result.Allocate(static_cast<int>(track.m_f0.size()), 1)) return false;
  std::copy(track.m_f0.begin(), track.m_f0.end(), Elements(result));
  return true;
}
