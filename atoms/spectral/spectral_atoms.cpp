#include "atoms/spectral/spectral_atoms.h"

void RegisterSpectralAtoms() {
  RegisterMorletAtom();
}
