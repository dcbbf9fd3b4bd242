#pragma once

#include <span>

// Windows multiplied into a span in place, with N = n - 1 and k = 0 .. N.
// kOk, or kSizeError for fewer than 3 values (nothing written); Kaiser gives
// kArgError for a negative or non-finite beta.
namespace vec {

// 0.5 - 0.5 cos(2 pi k / N)
template <typename T> int WinHann(std::span<T> data);
// 0.54 - 0.46 cos(2 pi k / N)
template <typename T> int WinHamming(std::span<T> data);
// (alpha + 1) / 2 - 0.5 cos(2 pi k / N) - alpha / 2 cos(4 pi k / N); alpha -0.16 is the classic Blackman.
template <typename T> int WinBlackman(std::span<T> data, double alpha);
// I0(beta sqrt(1 - (2k / N - 1)^2)) / I0(beta)
template <typename T> int WinKaiser(std::span<T> data, double beta);
// 1 - |2k / N - 1|
template <typename T> int WinBartlett(std::span<T> data);

}  // namespace vec
