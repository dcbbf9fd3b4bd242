/*
 * Windows a copy of the input frame, fits a predictor to it and returns one view of that fit. The
 * spectrum mode passes predictor and error on to an FFT; the other modes return a column that
 * starts with the error, followed by values taken or derived from the recursion's two output
 * arrays.
 */
#include "library/functions/prediction_functions.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "dsp/kit/window_functions.h"
#include "dsp/numeric/levinson_durbin.h"
#include "dsp/vec/fft.h"
#include "dsp/vec/status.h"

namespace {

// The values are the mode argument itself; the range check relies on the first and last of them.
enum ELpcResult { kLpcSpectrum, kLpcPredictor, kLpcReflection, kLpcAreas, kLpcRadii };

// sqrt(error / |A(j)|^2) for j = 0 .. M/2, A the M-point spectrum of the
// predictor, M the power of two not below max(nfft, p + 1).
bool PredictionSpectrum(const std::vector<double>& a, double error, int64_t nfft, CNumMatrix& result) {
  // The predictor has p + 1 coefficients and must fit even when nfft is smaller. With p = 10 and
  // nfft = 100 the loop stops at order 7, so M = 128 and the result has 65 rows.
  const int64_t wanted = std::max<int64_t>(nfft, static_cast<int64_t>(a.size()));
  int order = 0;
  while ((int64_t{1} << order) < wanted) {
    if (++order > vec::kMaxFftOrder) return false;
  }
  const int m = 1 << order;
  vec::RealFft fft;
  if (fft.Init(order) != vec::kOk) return false;
  // Two more doubles than points: the M/2 + 1 bins are stored as pairs of real and imaginary part.
  std::vector<double> padded(m, 0.0), spectrum(m + 2);
  std::copy(a.begin(), a.end(), padded.begin());
  fft.Forward(padded, spectrum);
  if (!result.Allocate(m / 2 + 1, 1)) return false;
  double* out = Elements(result);
  for (int j = 0; j <= m / 2; ++j) {
    const double re = spectrum[2 * j], im = spectrum[2 * j + 1];
    out[j] = std::sqrt(error / (re * re + im * im));
  }
  return true;
}

}  // namespace

// (X [, p [, a [, mode [, nfft]]]]): the Hamming-windowed frame (with
// pre-emphasis a > 0 also scaled by 2 / n) analysed by Levinson-Durbin.
ZEQ_BUILTIN(BuiltinLPC) {
  const CNumMatrix& x = args[0];
  const int n = x.GetRows();
  if (!x.IsVector()) return false;
  int32_t p = 0, nfft = 0;
  if (!CountOr(argCount, args, 1, 20, p) || !CountOr(argCount, args, 4, n, nfft)) return false;
  // The default order 20 thus needs at least 40 samples.
  if (p < 2 || p > n / 2) return false;
  const double emphasis = std::clamp(ScalarOr(argCount, args, 2, 0.0), 0.0, 1.0);
  int32_t mode = argCount > 3 && args[3].IsScalar() ? TruncatedOption(ScalarValue(args[3])) : kLpcSpectrum;
  if (mode < kLpcSpectrum || mode > kLpcRadii) mode = kLpcSpectrum;

  const double* in = Elements(x);
  std::vector<double> frame(in, in + n);
  if (emphasis > 0.0) {
    const double scale = 2.0 / n;
    for (int i = 0; i + 1 < n; ++i) frame[i] = scale * in[i + 1] - scale * emphasis * in[i];
    // The last sample has no successor to take the difference with.
    frame[n - 1] = 0.0;
  }
  std::vector<double> window(n);
  MakeWindow(kWindowHamming, 0, window.data(), n, 0.0);
  for (int i = 0; i < n; ++i) frame[i] *= window[i];
  std::vector<double> a(p + 1), k(p);
  const double error = LevinsonDurbin(frame.data(), a.data(), k.data(), n, p);

  if (mode == kLpcSpectrum) return PredictionSpectrum(a, error, nfft, result);
  // The predictor includes its leading coefficient, p + 1 values after the error; the other modes
  // have p.
  const int count = mode == kLpcPredictor ? p + 2 : p + 1;
  if (!result.Create(count, 1)) return false;
  double* out = Elements(result);
  out[0] = error;
  switch (mode) {
    case kLpcPredictor:
      std::copy(a.begin(), a.end(), out + 1);
      break;
    case kLpcReflection:
      std::copy(k.begin(), k.end(), out + 1);
      break;
    default: {
      // The areas of the lossless tube, from the lips (section p) inwards.
      double area = 1.0;
      // Each area builds on the one before, so the root is taken only on output. With k[p - 1] =
      // 0.5 the first factor is 1.5 / 0.5 = 3: row p gets 3, or sqrt(3) as a radius.
      for (int i = p - 1; i >= 0; --i) {
        area *= (1.0 + k[i]) / (1.0 - k[i]);
        out[i + 1] = mode == kLpcRadii ? std::sqrt(area) : area;
      }
    }
  }
  return true;
}
