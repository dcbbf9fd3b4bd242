#include "graph/index_search.h"

#include <cmath>
#include <utility>

namespace {

// The indexes of the ascending values that bracket x (equal when x is one of
// them or lies outside the values).
std::pair<int, int> Bracket(std::span<const double> values, double x) {
  const int n = static_cast<int>(values.size());
  if (x <= values[0]) return {0, 0};
  if (x >= values[n - 1]) return {n - 1, n - 1};
  int lo = 0, hi = n - 1;
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (values[mid] < x) lo = mid;
    else if (values[mid] > x) hi = mid;
    else lo = hi = mid;
  }
  return {lo, hi};
}

}  // namespace

int FindFloorIndex(std::span<const double> values, double x) { return Bracket(values, x).first; }

int FindCeilIndex(std::span<const double> values, double x) { return Bracket(values, x).second; }

int FindNearestIndex(std::span<const double> values, double x) {
  const auto [lo, hi] = Bracket(values, x);
  return std::abs(values[lo] - x) < std::abs(values[hi] - x) ? lo : hi;
}
