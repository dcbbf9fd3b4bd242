#pragma once

// The spectral atoms (frame transforms, spectra, filters in the frequency
// domain); the program calls RegisterSpectralAtoms once at start-up.
void RegisterSpectralAtoms();

void RegisterMorletAtom();
