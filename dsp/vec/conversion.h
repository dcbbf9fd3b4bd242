#pragma once

#include <complex>
#include <cstddef>
#include <span>

// Conversions, strided copies and complex helpers. kOk, or kSizeError (empty
// or mismatched spans, a stride of 0, or a strided access beyond a span) with
// nothing written.
namespace vec {

int Convert(std::span<const float> src, std::span<double> dst);
// Rounds to nearest; values beyond the float range become infinities.
int Convert(std::span<const double> src, std::span<float> dst);

// dst[i * dstStride] = src[i * srcStride] for i = 0 .. count-1.
template <typename T>
int CopyStrided(std::span<const T> src, size_t srcStride, std::span<T> dst, size_t dstStride, size_t count);

// Complex values from and into their real and imaginary parts.
template <typename T> int MakeComplex(std::span<const T> re, std::span<const T> im, std::span<std::complex<T>> dst);
template <typename T> int SplitComplex(std::span<const std::complex<T>> src, std::span<T> re, std::span<T> im);
// |z| and arg(z), and the values back from magnitude and phase.
template <typename T> int Magnitude(std::span<const std::complex<T>> src, std::span<T> dst);
template <typename T> int Phase(std::span<const std::complex<T>> src, std::span<T> dst);
template <typename T>
int FromPolar(std::span<const T> magnitude, std::span<const T> phase, std::span<std::complex<T>> dst);
// a * b, element by element; dst may be a or b.
template <typename T>
int MulComplex(std::span<const std::complex<T>> a, std::span<const std::complex<T>> b,
               std::span<std::complex<T>> dst);

}  // namespace vec
