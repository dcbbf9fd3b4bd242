/*
 * Reduces spans of float or double to a sum, mean, sample deviation, dot product or extreme value.
 * The sums run through one eight-lane accumulator that takes a lambda giving the i-th term, and
 * both extreme searches share one scan that takes the comparison. Sizes are checked before an
 * output is written, so a refused call leaves it as it was. The templates are defined here, not in
 * the header, so other sources can link only against the types instantiated at the end.
 */
#include "dsp/vec/statistics.h"

#include <cmath>

#include "dsp/vec/status.h"

namespace vec {
namespace {

// Independent partial sums let the compiler keep one vector register per
// lane group without reassociating floating-point additions itself.
constexpr size_t kLanes = 8;

template <typename T, typename F>
T LaneSum(size_t n, F term) {
  T lanes[kLanes] = {};
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    for (size_t l = 0; l < kLanes; ++l) lanes[l] += term(i + l);
  }
  T tail = 0;
  // With n = 17 the lanes take terms 0 to 15 and the tail term 16; with n = 7 every term lands in
  // the tail.
  for (; i < n; ++i) tail += term(i);
  T sum = 0;
  for (size_t l = 0; l < kLanes; ++l) sum += lanes[l];
  return sum + tail;
}

template <typename T, typename Better>
int FindExtreme(std::span<const T> a, T& value, int& index, Better better) {
  if (a.empty()) return kSizeError;
  // Leading NaNs must be stepped over: no comparison with NaN is true, so a NaN left in best would
  // never be replaced.
  size_t best = 0;
  while (best + 1 < a.size() && std::isnan(a[best])) ++best;
  for (size_t i = best + 1; i < a.size(); ++i) {
    // The strict comparison keeps the first of equal values and is false for a NaN in a[i], which
    // is thus skipped.
    if (better(a[i], a[best])) best = i;
  }
  value = a[best];
  // When all values are NaN, best has stopped at the last element, so the index is set to 0
  // explicitly.
  index = std::isnan(value) ? 0 : static_cast<int>(best);
  return kOk;
}

}  // namespace

template <typename T>
int Sum(std::span<const T> a, T& sum) {
  if (a.empty()) return kSizeError;
  const T* x = a.data();
  sum = LaneSum<T>(a.size(), [x](size_t i) { return x[i]; });
  return kOk;
}

template <typename T>
int Mean(std::span<const T> a, T& mean) {
  T sum;
  if (const int status = Sum(a, sum); status != kOk) return status;
  mean = sum / static_cast<T>(a.size());
  return kOk;
}

template <typename T>
int StdDev(std::span<const T> a, T& deviation) {
  if (a.size() < 2) return kSizeError;
  T mean;
  // The status needs no check, as Mean refuses only an empty span and at least two values are
  // present.
  Mean(a, mean);
  const T* x = a.data();
  const T squares = LaneSum<T>(a.size(), [x, mean](size_t i) { return (x[i] - mean) * (x[i] - mean); });
  deviation = std::sqrt(squares / static_cast<T>(a.size() - 1));
  return kOk;
}

template <typename T>
int Dot(std::span<const T> a, std::span<const T> b, T& dot) {
  if (a.empty() || a.size() != b.size()) return kSizeError;
  const T* x = a.data();
  const T* y = b.data();
  dot = LaneSum<T>(a.size(), [x, y](size_t i) { return x[i] * y[i]; });
  return kOk;
}

template <typename T>
int MinIndex(std::span<const T> a, T& value, int& index) {
  return FindExtreme(a, value, index, [](T x, T best) { return x < best; });
}

template <typename T>
int MaxIndex(std::span<const T> a, T& value, int& index) {
  return FindExtreme(a, value, index, [](T x, T best) { return x > best; });
}

#define ZEQ_VEC_INSTANTIATE(T)                                          \
  template int Sum<T>(std::span<const T>, T&);                          \
  template int Mean<T>(std::span<const T>, T&);                         \
  template int StdDev<T>(std::span<const T>, T&);                       \
  template int Dot<T>(std::span<const T>, std::span<const T>, T&);      \
  template int MinIndex<T>(std::span<const T>, T&, int&);               \
  template int MaxIndex<T>(std::span<const T>, T&, int&);

ZEQ_VEC_INSTANTIATE(float)
ZEQ_VEC_INSTANTIATE(double)
#undef ZEQ_VEC_INSTANTIATE

}  // namespace vec
