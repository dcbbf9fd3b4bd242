#include "atoms/spectral/spectral_atoms.h"

void RegisterSpectralAtoms() {
  RegisterFrameFftAtoms();
  RegisterPhaseVocoderAtoms();
  RegisterCorrelationFilterAtoms();
  RegisterNoiseGateAtom();
}
