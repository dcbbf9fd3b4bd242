/*
 * Registers the pitch, period and perturbation atoms in chain order.
 */
#include "atoms/analysis/voice_atoms.h"

void RegisterVoiceAtoms() {
  RegisterF0AcAtom();
  RegisterPeriodsAtom();
  RegisterPerturbationAtom();
}
