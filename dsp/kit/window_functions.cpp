/*
 * Generates window functions by number or by name and measures how much noise power they remove.
 * MakeWindow sets the samples to 1.0, lets Shape overwrite them through the vector library or the
 * local formulas, then derives the gain from a fixed noise sequence. The local formulas leave some
 * samples alone and so depend on that first fill. Name look-up yields a type number, with -1
 * leading MakeWindow to a flat window. The power-of-two helpers stand apart from this.
 */
#include "dsp/kit/window_functions.h"

#include <cmath>
#include <cstdint>
#include <cwctype>
#include <numbers>
#include <span>

#include "dsp/vec/windows.h"

namespace {


// The classic C library generator (values 0 .. 32767), seeded afresh on each
// call so that a window's gain does not depend on what ran before.
class CNoiseSequence {
 public:
  double Next() {
    // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. From state 1 the
    // first value is 16838 / 32767, about 0.514.
    m_state = m_state * 1103515245u + 12345u;
    return static_cast<double>((m_state / 65536u) % 32768u) / 32767.0;
  }

 private:
  uint32_t m_state = 1;
};

// w[k] = w[n-1-k] = shape(k / N) for k below n / 2; an odd middle keeps 1.0.
template <typename Shape>
void FillSymmetric(double* w, int n, Shape shape) {
  // A double, so that k / last is a real quotient: n = 5 evaluates 0 and 0.25 and mirrors them.
  // For n = 1 the loop is empty and the zero divisor is not used.
  const double last = n - 1;
  for (int k = 0; k < n / 2; ++k) w[k] = w[n - 1 - k] = shape(k / last);
}

void WindowTapRectangle(double* w, int n) {
  // The taper covers m + 1 samples at each end, starting from 0: n = 12 gives 0 and 0.5, while n =
  // 11 gives m = 0 and stays flat.
  const int m = (n - 2) / 10;
  if (m < 1) return;
  const int taper = m + 1;
  for (int k = 0; k < taper; ++k) w[k] = w[n - 1 - k] = (1 - std::cos(std::numbers::pi * k / taper)) / 2;
}

void WindowNuttall(double* w, int n) {
  FillSymmetric(w, n, [](double x) {
    // At x = 0.5 the terms add up to 1.0, so the unwritten middle of an odd length fits the curve.
    return 0.3635819 - 0.4891775 * std::cos(2 * std::numbers::pi * x) + 0.1365995 * std::cos(4 * std::numbers::pi * x) -
           0.0106411 * std::cos(6 * std::numbers::pi * x);
  });
}

void WindowFlatTop(double* w, int n) {
  FillSymmetric(w, n, [](double x) {
    // The ends are slightly negative, about -0.042.
    return 0.2810639 - 0.5208972 * std::cos(2 * std::numbers::pi * x) + 0.1980399 * std::cos(4 * std::numbers::pi * x);
  });
}

void WindowGaussian(double* w, int n, double a) {
  // The end samples are exp(-a^2 / 2), about 0.011 for a = 3.
  FillSymmetric(w, n, [a](double x) { return std::exp(-2 * a * a * (0.5 - x) * (0.5 - x)); });
}

// Needs n above 0, because the span takes an unsigned size, and a type of 1 to 9, because the
// default branch treats whatever is left as Gaussian. A param out of range selects the default
// value instead of being clamped.
void Shape(int type, double* w, int n, double param) {
  const std::span<double> window(w, n);
  switch (type) {
    case kWindowHanning: vec::WinHann(window); break;
    case kWindowHamming: vec::WinHamming(window); break;
    case kWindowBlackman: vec::WinBlackman(window, param > 0 && param <= 0.25 ? -param : -0.16); break;
    case kWindowKaiser: vec::WinKaiser(window, param > 0 ? param : 8.0); break;
    case kWindowBartlett: vec::WinBartlett(window); break;
    case kWindowTapRectangle: WindowTapRectangle(w, n); break;
    case kWindowNuttall: WindowNuttall(w, n); break;
    case kWindowFlatTop: WindowFlatTop(w, n); break;
    default: WindowGaussian(w, n, param > 0 && param < 20 ? param : 3.0); break;
  }
}

// Case folding follows the current C locale.
wchar_t Fold(wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); }

bool IsPrefixIgnoringCase(std::wstring_view prefix, std::wstring_view word) {
  if (prefix.size() > word.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Fold(prefix[i]) != Fold(word[i])) return false;
  }
  return true;
}

// An integer text with optional blanks and sign, or false.
bool ParseInteger(std::wstring_view text, long& value) {
  while (!text.empty() && std::iswspace(text.front())) text.remove_prefix(1);
  while (!text.empty() && std::iswspace(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == L'+' || text.front() == L'-')) {
    negative = text.front() == L'-';
    text.remove_prefix(1);
  }
  // Nine digits at most keep the value within a 32-bit long. A lone sign is empty by now and fails
  // as well.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + (c - L'0');
  }
  if (negative) value = -value;
  return true;
}

}  // namespace

const wchar_t* const* GetWindowNameTable() { return kWindowNameTable; }
const wchar_t* const* GetWindowModeTable() { return kWindowModeTable; }

double MakeWindow(int type, int normalise, double* w, int n, double param) {
  for (int k = 0; k < n; ++k) w[k] = 1.0;
  // Rectangle leaves here too, so its gain is exactly 1.0 without any noise being drawn.
  if (type < kWindowHanning || type > kWindowGaussian) return 1.0;
  if (n > 0) Shape(type, w, n, param);
  CNoiseSequence noise;
  double noisePower = 0, windowedPower = 0;
  for (int k = 0; k < n; ++k) {
    const double r = noise.Next();
    noisePower += r * r;
    windowedPower += (w[k] * r) * (w[k] * r);
  }
  // A Hann window keeps about 3/8 of the power, which gives a gain near 1.63.
  const double gain = std::sqrt(noisePower / windowedPower);
  if (normalise && gain != 1.0) {
    for (int k = 0; k < n; ++k) w[k] *= gain;
  }
  return gain;
}

int FindWindowType(std::wstring_view name) {
  // An empty name would count as a prefix of the first table entry.
  if (name.empty()) return -1;
  for (int type = 0; kWindowNameTable[type]; ++type) {
    // Table order settles ambiguous prefixes: "b" finds Blackman, and Bartlett needs at least
    // "ba".
    if (IsPrefixIgnoringCase(name, kWindowNameTable[type])) return type;
  }
  long value;
  return ParseInteger(name, value) && value >= 0 && value <= 9 ? static_cast<int>(value) : -1;
}

double MakeWindowByName(std::wstring_view name, int normalise, double* w, int n, double param) {
  return MakeWindow(FindWindowType(name), normalise, w, n, param);
}

int FloorLog2(int n) {
  int order = 0;
  while (order < 30 && (int64_t{2} << order) <= n) ++order;
  return order;
}

// The cap of 30 in FloorLog2 keeps this shift within int; INT_MAX gives 2^30.
int FloorPowerOfTwo(int n) { return 1 << FloorLog2(n); }

std::vector<double> WindowOf(int type, size_t nPoints, double scale) {
  std::vector<double> window(nPoints, 1.0);
  // The param of 0.0 selects the default shape parameters, and the noise gain is dropped.
  MakeWindow(type, 0, window.data(), static_cast<int>(nPoints), 0.0);
  if (scale != 1.0)
    for (double& w : window) w *= scale;
  return window;
}
