#pragma once

// The spectral atoms (frame transforms, spectra, filters in the frequency
// domain); the program calls RegisterSpectralAtoms once at start-up.
void RegisterSpectralAtoms();

// The families, each registered from RegisterSpectralAtoms.
void RegisterFrameFftAtoms();      // FFANA, FFSYN
void RegisterPhaseVocoderAtoms();  // PVANA, PVSYN
void RegisterCorrelationFilterAtoms();  // XCORR, FFTFILTER1
void RegisterNoiseGateAtom();          // DENOISE1
