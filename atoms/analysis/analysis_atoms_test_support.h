#pragma once

// Helpers of the analysis atoms' tests: a fixture that registers the
// analysis atoms, vectors fed to the harness and outputs read as lists.

#include <gtest/gtest.h>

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

inline std::vector<double> ValuesOf(const CShellData& value) {
  const std::span<const double> elements = ElementsOf(value);
  return {elements.begin(), elements.end()};
}

// Row r of a matrix output.
inline std::vector<double> RowOf(const CShellData& value, int r) {
  std::vector<double> row;
  for (int c = 0; c < value.GetColumns(); ++c) row.push_back(value.GetElement(r, c));
  return row;
}
