#pragma once

// Helpers of the generator, level, segment and table atoms' tests, beside
// the spectral atoms' fixture; operands and outputs as the elementary
// atoms' tests give them.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "atoms/spectral/spectral_atoms_test_support.h"

using LevelAtoms = SpectralAtoms;

// The scalar output after each of n cycles, each cycle fed first as by Run;
// the list ends early at a cycle that was not processed.
inline std::vector<double> ScalarsByCycle(CAtomHarness& h, const wchar_t* pszOutput, int nCycles,
                                          const std::function<void(int)>& feed = nullptr) {
  std::vector<double> values;
  for (int k = 0; k < nCycles; ++k) {
    if (h.Run(1, [&](int) {
          if (feed) feed(k);
        }) != 1)
      break;
    values.push_back(h.Output(pszOutput).GetScalar());
  }
  return values;
}
