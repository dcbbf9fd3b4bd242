#pragma once

// Helpers of the analysis atoms' tests: a fixture that registers the
// analysis atoms, vectors fed to the harness and outputs read as lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"

class AnalysisAtoms : public testing::Test {
 protected:
  AnalysisAtoms() { RegisterAnalysisAtoms(); }
  ~AnalysisAtoms() override { DeleteAtomPrototypes(); }
};

inline void FeedVector(CAtomHarness& h, const wchar_t* pszInput, const std::vector<double>& values) {
  h.Feed(pszInput).SetVectorFrom(static_cast<int>(values.size()), values.data());
}

// The numbers of an output (a scalar or a vector) as a list.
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
