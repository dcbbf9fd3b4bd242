#pragma once

// The spectral atoms (frame transforms, spectra, filters in the frequency
// domain); the program calls RegisterSpectralAtoms once at start-up.
void RegisterSpectralAtoms();

// Families, each registering its atoms.
void RegisterConversionAtoms();
void RegisterDctAtom();
void RegisterWeightingAtom();
void RegisterHilbertAtom();
void RegisterWignerAtom();
