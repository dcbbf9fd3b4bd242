#include "library/functions/peak_functions.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// A threshold per sample: a 1 x 1 level for all, or a matrix of n elements;
// false for any other shape.
bool ReadThresholds(const CNumMatrix& thr, const CNumMatrix& x, std::vector<double>& levels) {
  const int n = x.GetRows();
  if (thr.IsScalar()) {
    levels.assign(n, ScalarValue(thr));
  } else if (thr.IsSameSize(x)) {
    levels.assign(Elements(thr), Elements(thr) + n);
  } else {
    return false;
  }
  return true;
}

// The vertex (position, value) of the parabola through three points, left
// and right of the middle one; false when it is flat or the points are
// degenerate.
bool ParabolaVertex(double a, double e, double p, double q, double& t, double& value) {
  const double denominator = e * a * a - e * e * a;
  if (denominator == 0.0) return false;
  const double b = (q * a * a - e * e * p) / denominator;
  const double c = (p - b * a) / (a * a);
  if (c == 0.0) return false;
  t = -b / (2.0 * c);
  value = (t * c + b) * t;
  return true;
}

}  // namespace

// (X [, nmax [, from [, to [, w [, thr]]]]]): indices of up to nmax maxima
// whose flanks fall strictly over w samples on both sides.
ZEQ_BUILTIN(BuiltinIPeak) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector()) return false;
  const int n = x.GetRows();
  auto option = [&](int k, int32_t fallback, auto usable) {
    if (k >= argCount || !args[k].IsScalar()) return fallback;
    const int32_t value = TruncatedOption(ScalarValue(args[k]));
    return usable(value) ? value : fallback;
  };
  const int32_t most = option(1, 1, [](int32_t v) { return v > 0; });
  const auto inside = [n](int32_t v) { return v >= 0 && v <= n - 1; };
  int32_t from = option(2, 0, inside), to = option(3, n - 1, inside);
  const int32_t w = option(4, 1, [n](int32_t v) { return v >= 1 && v < (n - 1) / 2.0; });
  if (from > to) return false;
  std::vector<double> levels;
  const bool thresholded = argCount > 5;
  if (thresholded && !ReadThresholds(args[5], x, levels)) return false;
  from = std::max(from, w);
  to = std::min(to, n - 1 - w);

  const double* y = Elements(x);
  std::vector<double> peaks;
  for (int i = from; i <= to && static_cast<int>(peaks.size()) < most;) {
    bool peak = (!thresholded || y[i] >= levels[i]) && y[i - 1] <= y[i] && y[i + 1] <= y[i] &&
                (y[i - 1] + y[i + 1]) / 2.0 < y[i];
    for (int k = 1; peak && k < w; ++k) peak = y[i - k - 1] < y[i - k] && y[i + k + 1] < y[i + k];
    if (!peak) {
      ++i;
      continue;
    }
    peaks.push_back(i);
    i += w;
  }
  if (peaks.empty() || !result.Allocate(static_cast<int>(peaks.size()), 1)) return false;
  std::copy(peaks.begin(), peaks.end(), Elements(result));
  return true;
}

// (Xs, Y, I [, d]): per index, the position (row 0) and value (row 1) of the
// parabola's vertex through the samples d before, at and d after it; 0 where
// a point lies outside or the parabola is flat.
ZEQ_BUILTIN(BuiltinQInterp) {
  const CNumMatrix &xs = args[0], &y = args[1], &indices = args[2];
  if (!y.IsVector() || !(xs.IsScalar() || xs.IsSameSize(y)) || !(indices.IsScalar() || indices.IsVector())) {
    return false;
  }
  const int m = y.GetRows();
  int32_t d = argCount > 3 && args[3].IsScalar() ? TruncatedOption(ScalarValue(args[3])) : 1;
  if (d < 1 || d >= m / 2.0) d = 1;
  const int count = indices.GetRows();
  if (!result.Create(2, count)) return false;
  const double* values = Elements(y);
  for (int k = 0; k < count; ++k) {
    const int64_t index = TruncatedOption(Elements(indices)[k]);
    if (index - d < 0 || index + d >= m) continue;
    const int i = static_cast<int>(index);
    double t = 0.0, value = 0.0, position = 0.0;
    const double p = values[i - d] - values[i], q = values[i + d] - values[i];
    if (xs.IsScalar()) {
      if (!ParabolaVertex(-d, d, p, q, t, value)) continue;
      position = (i + t) * ScalarValue(xs);
    } else {
      const double* at = Elements(xs);
      if (!ParabolaVertex(at[i - d] - at[i], at[i + d] - at[i], p, q, t, value)) continue;
      position = at[i] + t;
    }
    double* column = result.GetColumnPtr(k);
    column[0] = position;
    column[1] = value + values[i];
  }
  return true;
}

// (X, shoulders, thr [, imin [, imax]]): pairs (position, level) of the
// peaks above thr, where the first difference changes sign, and with
// shoulders also the minima of the second difference at least 2 away from
// every peak.
ZEQ_BUILTIN(BuiltinSPPEAKS) {
  const CNumMatrix& x = args[0];
  if (!x.IsVector() || x.GetRows() < 5 || argCount < 3) return false;
  const int n = x.GetRows();
  std::vector<double> levels;
  if (!ReadThresholds(args[2], x, levels)) return false;
  const bool shoulders = TruncatedOption(ScalarOr(argCount, args, 1, 0.0)) != 0;
  const double lowest = TruncatedOption(ScalarOr(argCount, args, 3, 1.0));
  const double highest = TruncatedOption(ScalarOr(argCount, args, 4, n - 1.0));
  const double* v = Elements(x);
  std::vector<double> d(n - 1), e(n - 2);
  for (int i = 0; i + 1 < n; ++i) d[i] = v[i + 1] - v[i];
  std::vector<std::pair<double, double>> found;
  for (int k = 1; k <= n - 2; ++k) {
    if (!(d[k - 1] >= 0.0 && d[k] < 0.0 && v[k] > levels[k])) continue;
    const double position = d[k - 1] / (d[k - 1] - d[k]) + k - 0.5;
    if (position >= lowest && position <= highest) found.emplace_back(position, v[k]);
  }
  const size_t peaks = found.size();
  if (shoulders) {
    for (int i = 0; i + 2 < n; ++i) e[i] = d[i + 1] - d[i];
    for (int k = 1; k <= n - 4; ++k) {
      if (!(e[k] <= 0.0 && e[k] <= e[k - 1] && e[k] < e[k + 1] && v[k + 1] > levels[k + 1])) continue;
      const double position = k + 1;
      const bool apart = std::all_of(found.begin(), found.begin() + peaks,
                                     [&](const auto& peak) { return std::fabs(peak.first - position) >= 2.0; });
      if (apart && position >= lowest && position <= highest) found.emplace_back(position, v[k + 1]);
    }
    if (peaks > 0 && found.size() > peaks) {
      std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }
  }
  if (found.empty() || !result.Allocate(2 * static_cast<int>(found.size()), 1)) return false;
  double* out = Elements(result);
  for (const auto& [position, level] : found) {
    *out++ = position;
    *out++ = level;
  }
  return true;
}
