#include "library/functions/crossing_functions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "dsp/numeric/window_sum.h"

namespace {

enum EZCrossResult { kCrossCount, kCrossRate, kCrossFrequency, kCrossPeriod };

// Each value the mean of the 2s + 1 values around it; values beyond the ends
// count as missing, the divisor stays.
void SmoothMovingSum(std::vector<double>& x, int s) {
  const int n = static_cast<int>(x.size());
  const auto sums = std::make_unique_for_overwrite<double[]>(x.size());
  WindowSums(x.data(), n, s, s, 1, sums.get(), n);
  for (int i = 0; i < n; ++i) x[i] = sums[i] / (2.0 * s + 1.0);
}

using SSegment = std::array<int, 4>;

// Runs above on of at least minLength samples, widened to where the curve
// falls to off: (start, end) each.
std::vector<SSegment> ScanThresholds(const std::vector<double>& x, int minLength, double on, double off, int most) {
  std::vector<SSegment> segments;
  const int n = static_cast<int>(x.size());
  int run = 0;
  for (int i = 0; i < n && static_cast<int>(segments.size()) < most; ++i) {
    run = x[i] > on ? run + 1 : 0;
    if (run < minLength) continue;
    int start = i - minLength + 1;
    while (start > 0 && x[start] > off) --start;
    int end = i + 1;
    while (end < n - 1 && x[end] > off) ++end;
    end = std::min(end, n - 1);
    segments.push_back({start, end, 0, 0});
    run = 0;
    i = end;
  }
  return segments;
}

// The highest peaks one after the other, each cut out (set to fill) after it
// is measured: (start, rise, fall, end) for those at least minLength long.
std::vector<SSegment> PeelPeaks(std::vector<double>& x, int minLength, double fill, double rel, double drop, int most) {
  std::vector<SSegment> segments;
  const int n = static_cast<int>(x.size());
  const double threshold = fill + rel;
  auto peak = std::max_element(x.begin(), x.end());
  while (*peak > threshold && static_cast<int>(segments.size()) < most) {
    const int p = static_cast<int>(peak - x.begin());
    const double top = *peak;
    int start = p - 1;
    while (start > 0 && x[start] > threshold) --start;
    start = std::max(start, 0);
    int rise = start;
    while (rise < p && x[rise] < top - drop) ++rise;
    int end = p + 1;
    while (end < n - 1 && x[end] > threshold) ++end;
    end = std::min(end, n - 1);
    int fall = end;
    while (fall > p && x[fall] < top - drop) --fall;
    if (start <= rise && rise < fall && fall <= end && end - start + 1 >= minLength) {
      segments.push_back({start, rise, fall, end});
    }
    std::fill(x.begin() + start, x.begin() + end + 1, fill);
    peak = std::max_element(x.begin(), x.end());
  }
  return segments;
}

}  // namespace

// (X [, mode [, h [, fs]]]): crossings counted when the signal changes sign
// after having passed the hysteresis level h on the other side.
ZEQ_BUILTIN(BuiltinZCross) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) return false;
  const int32_t mode = TruncatedOption(ScalarOr(argCount, args, 1, kCrossCount));
  const double h = ScalarOr(argCount, args, 2, 0.0), fs = ScalarOr(argCount, args, 3, 1.0);
  if (!(h >= 0.0) || !(fs > 0.0)) return false;
  const int n = x.GetRows();
  const double* in = Elements(x);
  bool high = false, low = false;
  int count = 0, first = 0, last = 0;
  for (int i = 0; i < n; ++i) {
    bool crossed = false;
    if (high && in[i] < 0.0) {
      crossed = true;
      high = false;
    } else if (low && in[i] > 0.0) {
      crossed = true;
      low = false;
    }
    if (crossed && count++ == 0) first = i + 1;
    if (crossed) last = i + 1;
    if (in[i] >= h) {
      high = true;
    } else if (in[i] < -h) {
      low = true;
    }
  }
  const double rate = fs * (count > 1 ? (count - 1.0) / (last - first + 1.0) : static_cast<double>(count) / n);
  double value = count;
  if (mode == kCrossRate) value = rate;
  if (mode == kCrossFrequency) value = count > 1 ? rate / 2.0 : 0.0;
  if (mode == kCrossPeriod) value = count > 1 ? 2.0 / rate : 0.0;
  result = CNumMatrix(value);
  return true;
}

// (X, mode, L, s, ...): mode 1 (X, 1, L, s, on, off) scans with switch-on
// and switch-off levels; mode 0 (X, 0, L, s, fill, rel, drop) peels off the
// highest peaks. Columns of (start, end) or (start, rise, fall, end).
ZEQ_BUILTIN(BuiltinASeg1) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector() || !args[1].IsScalar() || !args[2].IsScalar() || !args[3].IsScalar()) return false;
  const int n = x.GetRows();
  const int32_t mode = TruncatedOption(ScalarValue(args[1]));
  const int32_t minLength = TruncatedOption(ScalarValue(args[2]));
  const int32_t halfWidth = TruncatedOption(ScalarValue(args[3]));
  if (minLength < 2 || minLength > n / 4 || halfWidth < 0 || (mode != 0 && mode != 1)) return false;
  const int most = n / minLength + 1;
  std::vector<double> curve(Elements(x), Elements(x) + n);
  if (halfWidth > 0 && halfWidth < n / 2) SmoothMovingSum(curve, halfWidth);

  std::vector<SSegment> segments;
  if (mode == 1) {
    const double on = ScalarOr(argCount, args, 4, 0.0), off = ScalarOr(argCount, args, 5, 0.0);
    if (!(on >= off)) return false;
    segments = ScanThresholds(curve, minLength, on, off, most);
  } else {
    const double fill = ScalarOr(argCount, args, 4, 0.0), rel = ScalarOr(argCount, args, 5, 0.0);
    const double drop = ScalarOr(argCount, args, 6, 0.0);
    if (!(rel > 0.0) || !(drop > 0.0)) return false;
    segments = PeelPeaks(curve, minLength, fill, rel, drop, most);
  }
  const int rows = mode == 1 ? 2 : 4;
  if (segments.empty() || !result.Allocate(rows, static_cast<int>(segments.size()))) return false;
  for (size_t k = 0; k < segments.size(); ++k) {
    std::copy_n(segments[k].begin(), rows, result.GetColumnPtr(static_cast<int>(k)));
  }
  return true;
}
