/*
 * Runs the element-wise arithmetic on spans. Most operations hand a small lambda to one of two
 * shared loops, Unary or Binary, which check the sizes before anything is written. Sqrt and Ln
 * have loops of their own because they also gather a domain warning while they write. Fills,
 * copies and reversal go to the standard library after the same kind of size check. The templates
 * are defined here and not in the header, so only the types instantiated at the end can be linked.
 */
#include "dsp/vec/arithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/vec/status.h"

namespace vec {
namespace {

// The type of f is a template parameter, so each lambda gets its own loop that the compiler can
// inline. Element i is read before element i is written, which lets dst be a itself. With dst
// shifted one element past a, out[0] would overwrite in[1] before it is read.
template <typename T, typename F>
int Unary(std::span<const T> a, std::span<T> dst, F f) {
  if (a.empty() || a.size() != dst.size()) return kSizeError;
  const T* in = a.data();
  T* out = dst.data();
  for (size_t i = 0; i < a.size(); ++i) out[i] = f(in[i]);
  return kOk;
}

// The two-input counterpart of Unary. Both operands of element i are read before the result is
// stored, so dst may be a, b or both.
template <typename T, typename F>
int Binary(std::span<const T> a, std::span<const T> b, std::span<T> dst, F f) {
  if (a.empty() || a.size() != b.size() || a.size() != dst.size()) return kSizeError;
  const T* x = a.data();
  const T* y = b.data();
  T* out = dst.data();
  for (size_t i = 0; i < a.size(); ++i) out[i] = f(x[i], y[i]);
  return kOk;
}

}  // namespace

template <typename T>
int Zero(std::span<T> dst) {
  // Set also makes the empty-span check, so Zero needs none.
  return Set(T(0), dst);
}

template <typename T>
int Set(T value, std::span<T> dst) {
  if (dst.empty()) return kSizeError;
  std::fill(dst.begin(), dst.end(), value);
  return kOk;
}

template <typename T>
int Copy(std::span<const T> src, std::span<T> dst) {
  if (src.empty() || src.size() != dst.size()) return kSizeError;
  std::memcpy(dst.data(), src.data(), src.size_bytes());
  return kOk;
}

template <typename T>
int Move(std::span<const T> src, std::span<T> dst) {
  if (src.empty() || src.size() != dst.size()) return kSizeError;
  // memmove works as if through a temporary buffer: shifting 1, 2, 3, 4 up by one element keeps
  // all four values, where a plain forward loop would spread the 1.
  std::memmove(dst.data(), src.data(), src.size_bytes());
  return kOk;
}

template <typename T>
int Reverse(std::span<T> data) {
  if (data.empty()) return kSizeError;
  std::reverse(data.begin(), data.end());
  return kOk;
}

template <typename T>
int Add(std::span<const T> a, std::span<const T> b, std::span<T> dst) {
  return Binary(a, b, dst, [](T x, T y) { return x + y; });
}
template <typename T>
int Sub(std::span<const T> a, std::span<const T> b, std::span<T> dst) {
  return Binary(a, b, dst, [](T x, T y) { return x - y; });
}
template <typename T>
int Mul(std::span<const T> a, std::span<const T> b, std::span<T> dst) {
  return Binary(a, b, dst, [](T x, T y) { return x * y; });
}
template <typename T>
int Div(std::span<const T> a, std::span<const T> b, std::span<T> dst) {
  // A zero divisor is not reported: the status stays kOk and IEEE division leaves an infinity, or
  // NaN for 0 / 0.
  return Binary(a, b, dst, [](T x, T y) { return x / y; });
}
template <typename T>
int AddC(std::span<const T> a, T c, std::span<T> dst) {
  return Unary(a, dst, [c](T x) { return x + c; });
}
template <typename T>
int MulC(std::span<const T> a, T c, std::span<T> dst) {
  return Unary(a, dst, [c](T x) { return x * c; });
}
template <typename T>
int Sqr(std::span<const T> a, std::span<T> dst) {
  return Unary(a, dst, [](T x) { return x * x; });
}
template <typename T>
int Abs(std::span<const T> a, std::span<T> dst) {
  return Unary(a, dst, [](T x) { return std::fabs(x); });
}
template <typename T>
int Exp(std::span<const T> a, std::span<T> dst) {
  return Unary(a, dst, [](T x) { return std::exp(x); });
}
template <typename T>
int PowC(std::span<const T> a, T c, std::span<T> dst) {
  // Unlike Sqrt, a negative element with a fractional c yields NaN without a warning status.
  return Unary(a, dst, [c](T x) { return std::pow(x, c); });
}

// Does not stop at a negative value: the flag is only collected and every element is still
// written. -0 and NaN both fail the test x < 0, so neither raises the warning.
template <typename T>
int Sqrt(std::span<const T> a, std::span<T> dst) {
  if (a.empty() || a.size() != dst.size()) return kSizeError;
  bool negative = false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The copy keeps the input value for the tests and the root even when dst is the same span as
    // a.
    const T x = a[i];
    negative |= x < 0;
    dst[i] = std::sqrt(x);
  }
  return negative ? kSqrtNegative : kOk;
}

// Works like Sqrt with two flags, since a span can hold both kinds of bad value: -1, 0, 9 writes
// NaN, -infinity and ln 9, and returns kLogNegative. -0 counts as zero.
template <typename T>
int Ln(std::span<const T> a, std::span<T> dst) {
  if (a.empty() || a.size() != dst.size()) return kSizeError;
  bool negative = false, zero = false;
  for (size_t i = 0; i < a.size(); ++i) {
    const T x = a[i];
    negative |= x < 0;
    zero |= x == 0;
    dst[i] = std::log(x);
  }
  return negative ? kLogNegative : zero ? kLogZero : kOk;
}

template <typename T>
int ThresholdLT(std::span<const T> a, T level, std::span<T> dst) {
  // A NaN compares false and so passes through unchanged, here and in ThresholdGT.
  return Unary(a, dst, [level](T x) { return x < level ? level : x; });
}
template <typename T>
int ThresholdGT(std::span<const T> a, T level, std::span<T> dst) {
  return Unary(a, dst, [level](T x) { return x > level ? level : x; });
}

template <typename T>
int Ramp(std::span<T> dst, T offset, T slope) {
  if (dst.empty()) return kSizeError;
  T* out = dst.data();
  // Each value is computed from its index and not by adding slope repeatedly, so rounding errors
  // do not build up along the span. Offset 1 and slope 0.5 give 1, 1.5, 2.
  for (size_t i = 0; i < dst.size(); ++i) out[i] = offset + slope * static_cast<T>(i);
  return kOk;
}

// One explicit instantiation per public operation. A template added above needs a line here too,
// or callers in other files will compile but fail to link.
#define ZEQ_VEC_INSTANTIATE(T)                                                    \
  template int Zero<T>(std::span<T>);                                             \
  template int Set<T>(T, std::span<T>);                                           \
  template int Copy<T>(std::span<const T>, std::span<T>);                         \
  template int Move<T>(std::span<const T>, std::span<T>);                         \
  template int Reverse<T>(std::span<T>);                                          \
  template int Add<T>(std::span<const T>, std::span<const T>, std::span<T>);      \
  template int Sub<T>(std::span<const T>, std::span<const T>, std::span<T>);      \
  template int Mul<T>(std::span<const T>, std::span<const T>, std::span<T>);      \
  template int Div<T>(std::span<const T>, std::span<const T>, std::span<T>);      \
  template int AddC<T>(std::span<const T>, T, std::span<T>);                      \
  template int MulC<T>(std::span<const T>, T, std::span<T>);                      \
  template int Sqr<T>(std::span<const T>, std::span<T>);                          \
  template int Abs<T>(std::span<const T>, std::span<T>);                          \
  template int Exp<T>(std::span<const T>, std::span<T>);                          \
  template int PowC<T>(std::span<const T>, T, std::span<T>);                      \
  template int Sqrt<T>(std::span<const T>, std::span<T>);                         \
  template int Ln<T>(std::span<const T>, std::span<T>);                           \
  template int ThresholdLT<T>(std::span<const T>, T, std::span<T>);               \
  template int ThresholdGT<T>(std::span<const T>, T, std::span<T>);               \
  template int Ramp<T>(std::span<T>, T, T);

ZEQ_VEC_INSTANTIATE(float)
ZEQ_VEC_INSTANTIATE(double)
#undef ZEQ_VEC_INSTANTIATE

}  // namespace vec
