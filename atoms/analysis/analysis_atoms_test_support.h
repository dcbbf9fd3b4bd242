#pragma once

// Helpers of the analysis atoms' tests: a fixture that registers the
// analysis atoms and vectors fed to the harness.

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
