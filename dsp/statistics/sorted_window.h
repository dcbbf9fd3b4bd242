#pragma once

#include <cstddef>
#include <vector>

// The last n values of a stream kept in arrival order and in ascending
// order at once, so that an exceedance quantile of the window costs one
// look-up and a new value one binary search and a shift.
class CSortedWindow {
 public:
  // Room for n >= 1 values; empties the window.
  void Reset(int n);
  // Adds v, replacing the oldest value once the window is full.
  void Add(double v);
  // The values held: min(values added, n).
  int Count() const { return static_cast<int>(m_sorted.size()); }
  // The quantile at the position Count() x p of the ascending values, as
  // SortedQuantile gives it. Count() >= 1.
  double Quantile(double fraction) const;

 private:
  std::vector<double> m_ring;    // arrival order, m_nNext the oldest once full
  std::vector<double> m_sorted;  // ascending, NaN last
  std::size_t m_nNext = 0;
};
