#include "dsp/array/hat_fourier_weights.h"

#include <cmath>

namespace {

// The integral over u from 0 to 1 of (1 - u) exp(i theta u): the falling
// half of a hat; the rising half is its conjugate. Both parts in forms that
// keep their precision for small theta.
std::complex<double> FallingHalf(double theta) {
  const double half = 0.5 * theta;
  const double sinc = half == 0.0 ? 1.0 : std::sin(half) / half;
  double imaginary;  // (theta - sin theta) / theta^2
  if (std::abs(theta) < 0.1) {
    const double t2 = theta * theta;
    imaginary = theta * (1.0 / 6.0 - t2 * (1.0 / 120.0 - t2 * (1.0 / 5040.0 - t2 / 362880.0)));
  } else {
    imaginary = (theta - std::sin(theta)) / (theta * theta);
  }
  return {0.5 * sinc * sinc, imaginary};
}

}  // namespace

void HatFourierWeights(int n, double h, int nTargets, double dk, int sign, std::complex<double>* weights) {
  const double s = sign < 0 ? -1.0 : 1.0;
  for (int t = 0; t < nTargets; ++t) {
    const double k = (t - 0.5 * (nTargets - 1)) * dk;
    // On a grid of negative spacing the cell after a sample lies before it.
    const std::complex<double> falling = FallingHalf(s * k * h);
    for (int i = 0; i < n; ++i) {
      std::complex<double> shape = 0.0;
      if (i + 1 < n) shape += falling;
      if (i > 0) shape += std::conj(falling);
      const double x = (i - 0.5 * (n - 1)) * h;
      weights[t + static_cast<ptrdiff_t>(nTargets) * i] =
          std::abs(h) * std::polar(1.0, s * k * x) * shape;
    }
  }
}
