#pragma once

#include <string_view>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/elementary/elementary_atoms.h"
#include "atoms/spectral/spectral_atoms.h"

// The atom libraries in the order the reference lists them: each group's
// name and the call that registers its atoms.
inline constexpr std::string_view kAtomGroupNames[] = {"elementary", "spectral", "analysis"};
inline constexpr void (*kAtomGroupRegistrations[])() = {RegisterElementaryAtoms, RegisterSpectralAtoms,
                                                        RegisterAnalysisAtoms};

// Registers every atom of every group.
inline void RegisterAllAtoms() {
  for (void (*pRegister)() : kAtomGroupRegistrations) pRegister();
}
