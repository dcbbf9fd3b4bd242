#pragma once

// Helpers of the spectral atoms' tests: vectors fed to the harness, outputs
// read as lists, and a fixture that registers the spectral atoms.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"

// Connects the input to a source holding the vector.
inline void FeedVector(CAtomHarness& h, const wchar_t* pszInput, const std::vector<double>& values) {
  h.Feed(pszInput).SetVectorFrom(static_cast<int>(values.size()), values.data());
}

inline std::vector<double> ValuesOf(const CShellData& value) {
  const std::span<const double> elements = ElementsOf(value);
  return {elements.begin(), elements.end()};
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

class VectorAtoms : public testing::Test {
 protected:
  VectorAtoms() { RegisterSpectralAtoms(); }
  ~VectorAtoms() override { DeleteAtomPrototypes(); }
};
