/*
 * Gathers the registration of the three mixture atoms in one call.
 */
#include "atoms/analysis/mixture_atoms.h"

#include "atoms/analysis/analysis_atoms.h"

void RegisterMixtureAtoms() {
  RegisterEmAtom();
  RegisterGmmAdaptAtom();
  RegisterGmmDensityAtom();
}
