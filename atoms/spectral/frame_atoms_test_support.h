#pragma once

// Helpers of the frame and spectrum atoms' tests: vectors in and out of the
// harness, a mono WAVE item in memory, and the fixture that registers the
// spectral atoms for each test.

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_test_harness.h"
#include "spu/atom_values.h"
#include "spu/wave_test_support.h"

inline void FeedVector(CAtomHarness& h, const wchar_t* pszInput, std::span<const double> values) {
  h.Feed(pszInput).SetVectorFrom(static_cast<int>(values.size()), values.data());
}

inline std::vector<double> ValuesOf(const CShellData& value) {
  const std::span<const double> elements = ElementsOf(value);
  return {elements.begin(), elements.end()};
}

// Makes the item known to the harness under the name and names it on the input.
inline void UseWave(CAtomHarness& h, const wchar_t* pszInput, CShellWave& wave, const wchar_t* pszName) {
  h.AddItem(pszName, CShellWave::kTypeCode, &wave);
  h.SetConstant(pszInput, std::wstring(pszName));
}

class SpectralAtoms : public testing::Test {
 protected:
  SpectralAtoms() { RegisterSpectralAtoms(); }
  ~SpectralAtoms() override { DeleteAtomPrototypes(); }
};
