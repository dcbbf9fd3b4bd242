#pragma once

#include <cstdint>

#include "library/functions/function_support.h"

// Uniform and approximately Gaussian random numbers, random samples.
ZEQ_BUILTIN(BuiltinRand);
ZEQ_BUILTIN(BuiltinGRand);
ZEQ_BUILTIN(BuiltinSample);

// The linear congruential generator of the three functions: s' = (25173 s +
// 13849) mod 65536, full period 65536; a draw is s' / 65536 in [0, 1).
class CRandomState {
 public:
  double Draw() {
    m_nState = (25173u * m_nState + 13849u) & 0xFFFFu;
    return m_nState / 65536.0;
  }
  // Reseeds from a finite value above 0; others leave the state as it is.
  void Seed(double value);
  uint32_t Get() const { return m_nState; }

 private:
  uint32_t m_nState = 0;
};

// The states of Rand, GRand and Sample of the calling shell: each shell runs
// in a thread of its own and gets its own three states, all 0 at first, so
// shells never disturb each other's sequences.
struct SRandomStates {
  CRandomState m_Rand;
  CRandomState m_GRand;
  CRandomState m_Sample;
};
SRandomStates& ShellRandomStates();
