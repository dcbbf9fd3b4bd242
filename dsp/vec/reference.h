#pragma once

// Plain one-value-at-a-time versions of the vector layer's kernels: the
// yardstick its tests compare against and its benchmarks measure from.

#include <cmath>
#include <vector>

namespace vec::reference {

template <typename T, typename F>
std::vector<T> Map(const std::vector<T>& a, F f) {
  std::vector<T> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = f(a[i]);
  return out;
}

template <typename T, typename F>
std::vector<T> Map2(const std::vector<T>& a, const std::vector<T>& b, F f) {
  std::vector<T> out(a.size());
  for (size_t i = 0; i < a.size(); ++i) out[i] = f(a[i], b[i]);
  return out;
}

// Sums in long double, so that the lane sums of the fast path can be held
// to a bound that does not depend on their order.
template <typename T>
long double Sum(const std::vector<T>& a) {
  long double sum = 0;
  for (T x : a) sum += x;
  return sum;
}

template <typename T>
long double Dot(const std::vector<T>& a, const std::vector<T>& b) {
  long double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += static_cast<long double>(a[i]) * b[i];
  return sum;
}

template <typename T>
long double StdDev(const std::vector<T>& a) {
  const long double mean = Sum(a) / a.size();
  long double squares = 0;
  for (T x : a) squares += (x - mean) * (x - mean);
  return std::sqrt(squares / (a.size() - 1));
}

// The sum of term(i) for i from 0 to n - 1 to well below a double's
// rounding: Neumaier's compensated sum in long double, the yardstick for
// sums that must keep the small parts of large values.
template <typename F>
long double ExactSum(size_t n, F term) {
  long double sum = 0, carry = 0;
  for (size_t i = 0; i < n; ++i) {
    const long double v = term(i);
    const long double t = sum + v;
    carry += std::fabs(sum) >= std::fabs(v) ? (sum - t) + v : (v - t) + sum;
    sum = t;
  }
  return sum + carry;
}

}  // namespace vec::reference
