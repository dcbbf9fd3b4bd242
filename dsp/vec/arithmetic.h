#pragma once

#include <span>

// Element-wise operations on spans of float or double. The output may be the
// same span as an input (in place), but must not overlap it otherwise. Every
// operation returns kOk or kSizeError (an empty span, or spans of different
// lengths; nothing is written); Sqrt and Ln may return a warning (status.h).
namespace vec {

template <typename T> int Zero(std::span<T> dst);
template <typename T> int Set(T value, std::span<T> dst);
template <typename T> int Copy(std::span<const T> src, std::span<T> dst);
// Copy that allows any overlap of src and dst.
template <typename T> int Move(std::span<const T> src, std::span<T> dst);
template <typename T> int Reverse(std::span<T> data);

template <typename T> int Add(std::span<const T> a, std::span<const T> b, std::span<T> dst);  // a + b
template <typename T> int Sub(std::span<const T> a, std::span<const T> b, std::span<T> dst);  // a - b
template <typename T> int Mul(std::span<const T> a, std::span<const T> b, std::span<T> dst);  // a * b
template <typename T> int Div(std::span<const T> a, std::span<const T> b, std::span<T> dst);  // a / b
template <typename T> int AddC(std::span<const T> a, T c, std::span<T> dst);                  // a + c
template <typename T> int MulC(std::span<const T> a, T c, std::span<T> dst);                  // a * c

template <typename T> int Sqr(std::span<const T> a, std::span<T> dst);
template <typename T> int Abs(std::span<const T> a, std::span<T> dst);
template <typename T> int Exp(std::span<const T> a, std::span<T> dst);
// a^c element by element.
template <typename T> int PowC(std::span<const T> a, T c, std::span<T> dst);
// kSqrtNegative after writing NaN for a negative value.
template <typename T> int Sqrt(std::span<const T> a, std::span<T> dst);
// Natural logarithm; kLogNegative (NaN written) takes precedence over
// kLogZero (-infinity written).
template <typename T> int Ln(std::span<const T> a, std::span<T> dst);

// Values below (LT) or above (GT) the level are replaced by it.
template <typename T> int ThresholdLT(std::span<const T> a, T level, std::span<T> dst);
template <typename T> int ThresholdGT(std::span<const T> a, T level, std::span<T> dst);
// dst[i] = offset + slope * i.
template <typename T> int Ramp(std::span<T> dst, T offset, T slope);

}  // namespace vec
