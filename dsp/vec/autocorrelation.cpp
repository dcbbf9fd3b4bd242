/*
 * Computes each lag as the dot product of the signal's head with its tail. src is read again for
 * every lag, so dst must not overlap it.
 */
#include "dsp/vec/autocorrelation.h"

#include "dsp/vec/statistics.h"
#include "dsp/vec/status.h"

namespace vec {

template <typename T>
int AutoCorr(std::span<const T> src, std::span<T> dst, AutoCorrScaling scaling) {
  if (src.empty() || dst.empty()) return kSizeError;
  const size_t n = src.size();
  for (size_t lag = 0; lag < dst.size(); ++lag) {
    // Must come first: n - lag is unsigned and would wrap.
    if (lag >= n) {
      dst[lag] = 0;
      continue;
    }
    T sum;
    // For 1, 2, 3 at lag 1: 2 + 6 = 8, or 4 by overlap.
    Dot<T>(src.first(n - lag), src.subspan(lag), sum);
    if (scaling == AutoCorrScaling::kByLength) sum /= static_cast<T>(n);
    if (scaling == AutoCorrScaling::kByOverlap) sum /= static_cast<T>(n - lag);
    dst[lag] = sum;
  }
  return kOk;
}

template int AutoCorr<float>(std::span<const float>, std::span<float>, AutoCorrScaling);
template int AutoCorr<double>(std::span<const double>, std::span<double>, AutoCorrScaling);

}  // namespace vec
