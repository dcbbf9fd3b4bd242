#pragma once

// Helpers of the spectral atoms' tests: a fixture that registers the
// spectral atoms, vectors fed to the harness, outputs read as lists and
// compared, and the plain DFT the transforms are checked by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "atoms/elementary/elementary_atoms_test_support.h"
#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"

class SpectralAtoms : public testing::Test {
 protected:
  SpectralAtoms() { RegisterSpectralAtoms(); }
  ~SpectralAtoms() override { DeleteAtomPrototypes(); }
};

inline void FeedVector(CAtomHarness& h, const wchar_t* pszInput, const std::vector<double>& values) {
  h.Feed(pszInput).SetVectorFrom(static_cast<int>(values.size()), values.data());
}

// The largest difference of two lists of one length (infinity otherwise).
inline double MaxDifference(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size()) return INFINITY;
  double worst = 0.0;
  for (size_t i = 0; i < got.size(); ++i) {
    const double d = std::fabs(got[i] - want[i]);
    worst = std::isnan(d) ? INFINITY : std::max(worst, d);
  }
  return worst;
}

// X(k) = sum of x(j) e^(-2 pi i j k / n) over the n values of x, zero-padded
// to nLength, for k = 0 .. nLength/2.
inline std::vector<std::complex<double>> NaiveHalfSpectrum(const std::vector<double>& x, int nLength) {
  std::vector<std::complex<double>> bins(static_cast<size_t>(nLength / 2 + 1));
  for (size_t k = 0; k < bins.size(); ++k)
    for (size_t j = 0; j < x.size(); ++j)
      bins[k] += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j * k) / nLength);
  return bins;
}

// n samples of a cos(2 pi k i / n + phase).
inline std::vector<double> Cosine(int n, double k, double amplitude, double phase = 0.0) {
  std::vector<double> x(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = amplitude * std::cos(2.0 * std::numbers::pi * k * i / n + phase);
  return x;
}
