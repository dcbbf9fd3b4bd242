#include "dsp/statistics/histogram.h"

#include <algorithm>
#include <vector>

namespace {

bool AscendingAndDisjoint(const double* lower, const double* upper, int k) {
  for (int j = 0; j + 1 < k; ++j) {
    if (!(upper[j] <= lower[j + 1])) return false;
  }
  return true;
}

// Intervals in ascending order without overlap: each value belongs to the
// last interval starting at or below it, if it lies below that one's end.
// The interval is first guessed as if all had one width, which is exact
// for even bins, and searched for only when the guess misses.
void CountDisjoint(const double* x, int n, const double* lower, const double* upper, int k, double* counts) {
  const double first = lower[0], last = upper[k - 1];
  const double scale = k / (last - first);
  std::vector<long long> tally(k, 0);
  for (int i = 0; i < n; ++i) {
    const double v = x[i];
    if (!(v >= first && v < last)) continue;
    const double guess = (v - first) * scale;  // NaN for infinite limits
    int j = guess < k ? static_cast<int>(guess) : k - 1;
    if (v < lower[j] || (j + 1 < k && v >= lower[j + 1])) {
      j = static_cast<int>(std::upper_bound(lower, lower + k, v) - lower) - 1;
    }
    if (v < upper[j]) ++tally[j];
  }
  for (int j = 0; j < k; ++j) counts[j] += static_cast<double>(tally[j]);
}

}  // namespace

void CountInIntervals(const double* x, int n, const double* lower, const double* upper, int k, double* counts) {
  if (k <= 0 || n <= 0) return;
  if (AscendingAndDisjoint(lower, upper, k)) return CountDisjoint(x, n, lower, upper, k, counts);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < k; ++j) {
      if (lower[j] <= x[i] && x[i] < upper[j]) counts[j] += 1.0;
    }
  }
}
