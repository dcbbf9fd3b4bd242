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

// An analysis atom feeding a synthesis atom, the spectra A and B handed on
// each cycle as a circuit would.
class CAnalysisSynthesisPair {
 public:
  CAnalysisSynthesisPair(const wchar_t* pszAnalysis, const wchar_t* pszSynthesis)
      : m_ana(pszAnalysis), m_syn(pszSynthesis) {}
  bool Prepare() {
    if (!m_ana.Prepare()) return false;
    HandOn();
    return m_syn.Prepare();
  }
  // n cycles of the pair, allocating nothing after the first.
  testing::AssertionResult RunSteady(int nCycles) {
    return m_syn.RunSteady(nCycles, [&](int) {
      m_ana.Run(1);
      HandOn();
    });
  }
  CAtomHarness& Analysis() { return m_ana; }
  CAtomHarness& Synthesis() { return m_syn; }

 protected:
  CAtomHarness m_ana;
  CAtomHarness m_syn;

 private:
  void HandOn() {
    FeedVector(m_syn, L"A", ValuesOf(m_ana.Output(L"A")));
    FeedVector(m_syn, L"B", ValuesOf(m_ana.Output(L"B")));
  }
};
