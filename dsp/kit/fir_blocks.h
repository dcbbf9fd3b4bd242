#pragma once

// FIR kernels over blocks, for the streaming filters of the frame queue.
// Each output is one sum over the taps in a fixed order, so a value does not
// depend on how a stream was cut into blocks; the loops run over a run of
// outputs per tap, which the compiler vectorises.

// Symmetric FIR of half length h, c[k] the coefficient of offsets -k and +k:
// y[j] = c[0] x[s j + h] + sum over k = 1 .. h of c[k] (x[s j + h - k] + x[s j + h + k]),
// j < n, s = kStride. x holds s (n - 1) + 2h + 1 values.
template <int kStride>
void SymmetricFir(const double* c, int h, const double* x, int n, double* y) {
  constexpr int kRun = 128;
  double acc[kRun];
  for (int j0 = 0; j0 < n; j0 += kRun) {
    const int m = n - j0 < kRun ? n - j0 : kRun;
    const double* centre = x + static_cast<long>(kStride) * j0 + h;
    for (int j = 0; j < m; ++j) acc[j] = c[0] * centre[kStride * j];
    for (int k = 1; k <= h; ++k) {
      const double ck = c[k];
      const double* before = centre - k;
      const double* after = centre + k;
      for (int j = 0; j < m; ++j) acc[j] += ck * (before[kStride * j] + after[kStride * j]);
    }
    for (int j = 0; j < m; ++j) y[j0 + j] = acc[j];
  }
}

// Antisymmetric FIR of half length h whose even taps are 0, g[k] the
// coefficient of offset -k (offset +k has -g[k]):
// y[j] = sum over odd k <= h of g[k] (x[j + h - k] - x[j + h + k]), j < n.
inline void OddAntisymmetricFir(const double* g, int h, const double* x, int n, double* y) {
  constexpr int kRun = 128;
  double acc[kRun];
  for (int j0 = 0; j0 < n; j0 += kRun) {
    const int m = n - j0 < kRun ? n - j0 : kRun;
    const double* centre = x + j0 + h;
    for (int j = 0; j < m; ++j) acc[j] = 0.0;
    for (int k = 1; k <= h; k += 2) {
      const double gk = g[k];
      const double* before = centre - k;
      const double* after = centre + k;
      for (int j = 0; j < m; ++j) acc[j] += gk * (before[j] - after[j]);
    }
    for (int j = 0; j < m; ++j) y[j0 + j] = acc[j];
  }
}
