#pragma once

// Helpers of the frame atoms' tests, beside the spectral atoms' fixture: a
// mono WAVE item in memory named on an input.

#include <string>

#include "atoms/spectral/spectral_atoms_test_support.h"
#include "spu/wave_test_support.h"

// Makes the item known to the harness under the name and names it on the input.
inline void UseWave(CAtomHarness& h, const wchar_t* pszInput, CShellWave& wave, const wchar_t* pszName) {
  h.AddItem(pszName, CShellWave::kTypeCode, &wave);
  h.SetConstant(pszInput, std::wstring(pszName));
}
