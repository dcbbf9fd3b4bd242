#pragma once

#include <span>

namespace vec {

enum class AutoCorrScaling {
  kNone,       // r(lag) = sum_i x(i) x(i + lag)
  kByLength,   // r(lag) / n
  kByOverlap,  // r(lag) / (n - lag), the mean over the overlapping samples
};

// Autocorrelation of src for the lags 0 .. dst.size()-1, lags of n and more
// giving 0: kOk, or kSizeError for an empty span. Direct sums, O(n lags),
// which is what the frame-wise callers (pitch, linear prediction) need.
template <typename T>
int AutoCorr(std::span<const T> src, std::span<T> dst, AutoCorrScaling scaling = AutoCorrScaling::kNone);

}  // namespace vec
