#pragma once

#include <span>

// Reductions over spans of float or double: kOk with the result written, or
// kSizeError (an empty span, spans of different lengths, StdDev of fewer than
// two values) with the result untouched. Sums are accumulated in several
// independent lanes, so they may differ from a left-to-right sum by rounding.
namespace vec {

template <typename T> int Sum(std::span<const T> a, T& sum);
template <typename T> int Mean(std::span<const T> a, T& mean);
// Sample standard deviation (divided by n - 1).
template <typename T> int StdDev(std::span<const T> a, T& deviation);
template <typename T> int Dot(std::span<const T> a, std::span<const T> b, T& dot);

// Smallest or largest value and the index of its first occurrence. Values
// that are not numbers are skipped; a span of NaNs gives index 0 and NaN.
template <typename T> int MinIndex(std::span<const T> a, T& value, int& index);
template <typename T> int MaxIndex(std::span<const T> a, T& value, int& index);

}  // namespace vec
