#include "atoms/spectral/spectral_atoms.h"

// No spectral atom is built yet: their keywords stay "not built yet".
void RegisterSpectralAtoms() {
  RegisterConversionAtoms();
  RegisterDctAtom();
  RegisterWeightingAtom();
  RegisterHilbertAtom();
  RegisterWignerAtom();
}
