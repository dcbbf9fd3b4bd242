#pragma once

#include <iterator>
#include <span>
#include <string_view>
#include <vector>

// The window generator shared by the spectral atoms and the evaluator's
// window and transform functions.

// Window types by number, in the order of the name table.
enum EWindowType {
  kWindowRectangle, kWindowHanning, kWindowHamming, kWindowBlackman, kWindowKaiser,
  kWindowBartlett, kWindowTapRectangle, kWindowNuttall, kWindowFlatTop, kWindowGaussian,
};

// "Rectangle" .. "Gaussian" and "normal", "dual", "tight", each followed by a
// null pointer; keyword look-ups take them as word lists.
inline constexpr const wchar_t* kWindowNameTable[] = {
    L"Rectangle", L"Hanning", L"Hamming", L"Blackman", L"Kaiser", L"Bartlett", L"TapRectangle", L"NutTall",
    L"FlatTop",   L"Gaussian", nullptr};
inline constexpr const wchar_t* kWindowModeTable[] = {L"normal", L"dual", L"tight", nullptr};
// The same without the null pointer, for an atom's keyword input.
inline constexpr std::span<const wchar_t* const> kWindowNameWords{kWindowNameTable, std::size(kWindowNameTable) - 1};
inline constexpr std::span<const wchar_t* const> kWindowModeWords{kWindowModeTable, std::size(kWindowModeTable) - 1};
const wchar_t* const* GetWindowNameTable();
const wchar_t* const* GetWindowModeTable();

// Fills w[0 .. n-1] with window type (0 .. 9) and returns its noise gain,
// sqrt(sum r^2 / sum (w r)^2) over a fixed pseudo-random sequence r (the same
// on every call), the factor that restores a random signal's power after
// windowing. With normalise the window is multiplied by that gain. param
// shapes types 3 (Blackman alpha = -param for 0 < param <= 0.25, else -0.16),
// 4 (Kaiser beta = param when positive, else 8) and 9 (Gaussian a = param for
// 0 < param < 20, else 3). A type outside 1 .. 9 gives all 1.0 and the gain
// 1.0; types 1 .. 5 below 3 values stay at 1.0. For n below 1 nothing is
// written and a type of 1 .. 9 gives NaN (0 / 0).
double MakeWindow(int type, int normalise, double* w, int n, double param);

// nPoints of window type (as MakeWindow, not normalised) times scale.
std::vector<double> WindowOf(int type, size_t nPoints, double scale = 1.0);

// The type whose name begins with name (ignoring case, first in table order),
// or a name that is an integer 0 .. 9, else MakeWindow with type -1.
double MakeWindowByName(std::wstring_view name, int normalise, double* w, int n, double param);
int FindWindowType(std::wstring_view name);

// floor(log2 n) for n of 2 and more, at most 30; 0 for n of 1 or less.
int FloorLog2(int n);
// 2^FloorLog2(n): the largest power of two not above n, 1 for n below 2.
int FloorPowerOfTwo(int n);

