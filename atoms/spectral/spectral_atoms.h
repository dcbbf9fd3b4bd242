#pragma once

// The spectral atoms (frame transforms, spectra, filters in the frequency
// domain); the program calls RegisterSpectralAtoms once at start-up.
void RegisterSpectralAtoms();

// WLANA and CCANA: wavelet and Cohen-class analyses of a WAVE item.
void RegisterAnalyserAtoms();
