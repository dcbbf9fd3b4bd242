/*
 * Forms the autocorrelation of the samples, then raises the predictor order one step at a time,
 * updating the coefficients in place.
 */
#include "dsp/numeric/levinson_durbin.h"

#include <algorithm>
#include <vector>

double LevinsonDurbin(const double* x, double* a, double* k, int n, int p) {
  std::vector<double> r(std::max(p, 0) + 1, 0.0);
  return LevinsonDurbin(x, a, k, n, p, r.data());
}

double LevinsonDurbin(const double* x, double* a, double* k, int n, int p, double* r) {
  std::fill(r, r + std::max(p, 0) + 1, 0.0);
  // Lags of n or more have no overlapping samples and keep the 0 from the fill.
  for (int lag = 0; lag <= std::max(p, 0) && lag < n; ++lag) {
    double sum = 0.0;
    for (int i = 0; i < n - lag; ++i) sum += x[i] * x[i + lag];
    r[lag] = sum;
  }
  if (p < 1) {
    if (p == 0) a[0] = 1.0;
    return r[0];
  }
  a[0] = 1.0;
  std::fill(a + 1, a + p + 1, 0.0);
  std::fill(k, k + p, 0.0);
  double error = r[0];
  // Stopping at a zero error avoids dividing by it below.
  for (int i = 1; i <= p && error != 0.0; ++i) {
    double acc = 0.0;
    for (int j = 0; j < i; ++j) acc += a[j] * r[i - j];
    const double q = -acc / error;
    k[i - 1] = q;
    a[i] = q;
    error += acc * q;
    // Both ends are read before either is written; for even i the middle element pairs with itself
    // and becomes low + q * low.
    for (int j = 1; j <= i / 2; ++j) {
      const double low = a[j];
      const double high = a[i - j];
      a[j] = low + q * high;
      a[i - j] = high + q * low;
    }
  }
  return error;
}
