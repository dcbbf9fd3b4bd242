#pragma once

// The sum of the values in a window that slides along a sequence, carried
// from one window to the next by adding the values that come in and taking
// out those that leave, so that a wide window costs no more than a narrow
// one. Every sum is the window's own to rounding:
// - the sum is compensated: each addition's rounding error is kept apart
//   and added back, so that a large value leaves no trace once it has left;
// - NaN and infinities are counted apart, so that they reach only the
//   windows that hold them;
// - the compensation's own rounding scales with the largest sum carried, so
//   the sum is made again from the window's values when the window's
//   magnitude has fallen far below its largest since the last time.
class CWindowSum {
 public:
  void Add(double v);
  // True when the sum is to be made again: Clear, then Add what the window
  // holds.
  [[nodiscard]] bool Remove(double v);
  void Clear() { *this = CWindowSum(); }
  double Sum() const;

 private:
  double m_sum = 0.0, m_carry = 0.0;
  // The sum of the magnitudes of the finite values, and its largest value
  // since the window was last cleared.
  double m_magnitude = 0.0, m_peak = 0.0;
  int m_nNan = 0, m_nPlus = 0, m_nMinus = 0;
};

// sums[k], k from 0 to count - 1, is the sum of x[j] over j from k step -
// before to k step + after within 0 to n - 1 (k step must lie below n).
void WindowSums(const double* x, int n, int before, int after, int step, double* sums, int count);
// The same divided by the number of values each window holds.
void WindowMeans(const double* x, int n, int before, int after, int step, double* means, int count);
