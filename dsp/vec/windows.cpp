/*
 * Multiplies a span in place by one of several symmetric windows. Each public function supplies
 * only its shape as a function of x in 0 to 1, and one shared loop checks the length, evaluates
 * the shape over the first half and applies each weight to both mirrored elements.
 */
#include "dsp/vec/windows.h"

#include <cmath>
#include <numbers>

#include "dsp/numeric/bessel_i0.h"
#include "dsp/vec/status.h"

namespace vec {
namespace {

// Multiplies data[k] by shape(k / N); the shapes are symmetric, so each value
// is computed once for k and N - k, which keeps the window exactly symmetric.
template <typename T, typename Shape>
int ApplySymmetric(std::span<T> data, Shape shape) {
  const size_t n = data.size();
  // This also keeps last from being zero in the division below.
  if (n < 3) return kSizeError;
  const double last = static_cast<double>(n - 1);
  for (size_t k = 0; k <= (n - 1) / 2; ++k) {
    const double w = shape(static_cast<double>(k) / last);
    data[k] = static_cast<T>(data[k] * w);
    // With n = 5 the loop ends at k = 2, its own mirror image, which must not be multiplied twice.
    if (n - 1 - k != k) data[n - 1 - k] = static_cast<T>(data[n - 1 - k] * w);
  }
  return kOk;
}

constexpr double kTwoPi = 2 * std::numbers::pi;

}  // namespace

template <typename T>
int WinHann(std::span<T> data) {
  return ApplySymmetric(data, [](double x) { return 0.5 - 0.5 * std::cos(kTwoPi * x); });
}

template <typename T>
int WinHamming(std::span<T> data) {
  return ApplySymmetric(data, [](double x) { return 0.54 - 0.46 * std::cos(kTwoPi * x); });
}

template <typename T>
int WinBlackman(std::span<T> data, double alpha) {
  return ApplySymmetric(data, [alpha](double x) {
    return (alpha + 1) / 2 - 0.5 * std::cos(kTwoPi * x) - alpha / 2 * std::cos(2 * kTwoPi * x);
  });
}

template <typename T>
int WinKaiser(std::span<T> data, double beta) {
  // The negated comparison also catches NaN. A span that is too short reports its size first, even
  // when beta is bad as well.
  if (!(beta >= 0) || !std::isfinite(beta)) return data.size() < 3 ? kSizeError : kArgError;
  // The denominator does not depend on k, so it is evaluated once per call.
  const double scale = 1 / BesselI0Converged(beta);
  return ApplySymmetric(data, [beta, scale](double x) {
    const double t = 2 * x - 1;
    return BesselI0Converged(beta * std::sqrt(std::fmax(0.0, 1 - t * t))) * scale;
  });
}

template <typename T>
int WinBartlett(std::span<T> data) {
  return ApplySymmetric(data, [](double x) { return 1 - std::fabs(2 * x - 1); });
}

#define ZEQ_VEC_INSTANTIATE(T)                          \
  template int WinHann<T>(std::span<T>);                \
  template int WinHamming<T>(std::span<T>);             \
  template int WinBlackman<T>(std::span<T>, double);    \
  template int WinKaiser<T>(std::span<T>, double);      \
  template int WinBartlett<T>(std::span<T>);

ZEQ_VEC_INSTANTIATE(float)
ZEQ_VEC_INSTANTIATE(double)
#undef ZEQ_VEC_INSTANTIATE

}  // namespace vec
