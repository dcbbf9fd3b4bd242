/*
 * Converts between float and double, copies with strides, and moves complex values between their
 * rectangular, split and polar forms. Every function checks its sizes first and returns kSizeError
 * before touching the output, then runs one plain loop. The two Convert overloads share a
 * template, while the other functions are templates instantiated at the end for float and double.
 */
#include "dsp/vec/conversion.h"

#include <cmath>

#include "dsp/vec/status.h"

namespace vec {
namespace {

template <typename In, typename Out>
int ConvertValues(std::span<const In> src, std::span<Out> dst) {
  if (src.empty() || src.size() != dst.size()) return kSizeError;
  for (size_t i = 0; i < src.size(); ++i) dst[i] = static_cast<Out>(src[i]);
  return kOk;
}

// Tells whether the last index, (count - 1) * stride, lies inside a span of the given size.
// Dividing instead of multiplying avoids overflow for huge strides or counts. Size 7 and stride 3
// give 6 / 3 = 2, so a count of 3 fits and 4 does not. Size and count must not be 0, or the
// subtractions wrap.
bool Reaches(size_t size, size_t stride, size_t count) { return stride > 0 && (count - 1) <= (size - 1) / stride; }

}  // namespace

int Convert(std::span<const float> src, std::span<double> dst) { return ConvertValues(src, dst); }
int Convert(std::span<const double> src, std::span<float> dst) { return ConvertValues(src, dst); }

template <typename T>
int CopyStrided(std::span<const T> src, size_t srcStride, std::span<T> dst, size_t dstStride, size_t count) {
  // The tests for zero and empty come first because Reaches relies on them.
  if (count == 0 || src.empty() || dst.empty() || !Reaches(src.size(), srcStride, count) ||
      !Reaches(dst.size(), dstStride, count)) {
    return kSizeError;
  }
  const T* in = src.data();
  T* out = dst.data();
  // Elements of dst between the strides keep their old values.
  for (size_t i = 0; i < count; ++i) out[i * dstStride] = in[i * srcStride];
  return kOk;
}

template <typename T>
int MakeComplex(std::span<const T> re, std::span<const T> im, std::span<std::complex<T>> dst) {
  if (re.empty() || re.size() != im.size() || re.size() != dst.size()) return kSizeError;
  for (size_t i = 0; i < re.size(); ++i) dst[i] = {re[i], im[i]};
  return kOk;
}

template <typename T>
int SplitComplex(std::span<const std::complex<T>> src, std::span<T> re, std::span<T> im) {
  if (src.empty() || src.size() != re.size() || src.size() != im.size()) return kSizeError;
  for (size_t i = 0; i < src.size(); ++i) {
    re[i] = src[i].real();
    im[i] = src[i].imag();
  }
  return kOk;
}

template <typename T>
int Magnitude(std::span<const std::complex<T>> src, std::span<T> dst) {
  if (src.empty() || src.size() != dst.size()) return kSizeError;
  // hypot avoids the overflow or underflow that squaring very large or small parts could cause.
  for (size_t i = 0; i < src.size(); ++i) dst[i] = std::hypot(src[i].real(), src[i].imag());
  return kOk;
}

template <typename T>
int Phase(std::span<const std::complex<T>> src, std::span<T> dst) {
  if (src.empty() || src.size() != dst.size()) return kSizeError;
  // atan2 takes the imaginary part first and uses both signs, so the angle covers -pi to pi: -1 +
  // 0i gives pi.
  for (size_t i = 0; i < src.size(); ++i) dst[i] = std::atan2(src[i].imag(), src[i].real());
  return kOk;
}

template <typename T>
int FromPolar(std::span<const T> magnitude, std::span<const T> phase, std::span<std::complex<T>> dst) {
  if (magnitude.empty() || magnitude.size() != phase.size() || magnitude.size() != dst.size()) return kSizeError;
  for (size_t i = 0; i < magnitude.size(); ++i) {
    dst[i] = {magnitude[i] * std::cos(phase[i]), magnitude[i] * std::sin(phase[i])};
  }
  return kOk;
}

template <typename T>
int MulComplex(std::span<const std::complex<T>> a, std::span<const std::complex<T>> b,
               std::span<std::complex<T>> dst) {
  if (a.empty() || a.size() != b.size() || a.size() != dst.size()) return kSizeError;
  // Written out: std::complex's operator* checks for infinities on every product.
  const T* x = reinterpret_cast<const T*>(a.data());
  // The standard lets an array of std::complex be accessed as its scalars, with the real part of
  // element i at 2i and the imaginary part at 2i + 1.
  const T* y = reinterpret_cast<const T*>(b.data());
  T* out = reinterpret_cast<T*>(dst.data());
  for (size_t i = 0; i < a.size(); ++i) {
    // Both parts are computed before either is stored. Storing re at once would spoil the input of
    // im when dst is a or b. For (3 + 4i) squared, re = 9 - 16 = -7 and im = 12 + 12 = 24.
    const T re = x[2 * i] * y[2 * i] - x[2 * i + 1] * y[2 * i + 1];
    const T im = x[2 * i] * y[2 * i + 1] + x[2 * i + 1] * y[2 * i];
    out[2 * i] = re;
    out[2 * i + 1] = im;
  }
  return kOk;
}

// Convert is absent because its overloads are ordinary functions.
#define ZEQ_VEC_INSTANTIATE(T)                                                                                 \
  template int CopyStrided<T>(std::span<const T>, size_t, std::span<T>, size_t, size_t);                      \
  template int MakeComplex<T>(std::span<const T>, std::span<const T>, std::span<std::complex<T>>);            \
  template int SplitComplex<T>(std::span<const std::complex<T>>, std::span<T>, std::span<T>);                 \
  template int Magnitude<T>(std::span<const std::complex<T>>, std::span<T>);                                  \
  template int Phase<T>(std::span<const std::complex<T>>, std::span<T>);                                      \
  template int FromPolar<T>(std::span<const T>, std::span<const T>, std::span<std::complex<T>>);              \
  template int MulComplex<T>(std::span<const std::complex<T>>, std::span<const std::complex<T>>,              \
                             std::span<std::complex<T>>);

ZEQ_VEC_INSTANTIATE(float)
ZEQ_VEC_INSTANTIATE(double)
#undef ZEQ_VEC_INSTANTIATE

}  // namespace vec
