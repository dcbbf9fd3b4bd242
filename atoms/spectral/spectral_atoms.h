#pragma once

// The spectral atoms (frame transforms, spectra, filters in the frequency
// domain); the program calls RegisterSpectralAtoms once at start-up.
void RegisterSpectralAtoms();

// Each family registers itself from its own file.
void RegisterSpectrumAtoms();
void RegisterLinearPredictionAtoms();
void RegisterWindowAtom();
void RegisterVectorShapingAtoms();
void RegisterPeaksAtom();
void RegisterGeneratorAtoms();
void RegisterLevelMeterAtoms();
void RegisterDynamicsAtoms();
void RegisterSegmentAtoms();
void RegisterLargeTableAtoms();
void RegisterIfAtom();
void RegisterMyAtom();
void RegisterConversionAtoms();
void RegisterDctAtom();
void RegisterWeightingAtom();
void RegisterHilbertAtom();
void RegisterWignerAtom();
void RegisterFrameFftAtoms();      // FFANA, FFSYN
void RegisterPhaseVocoderAtoms();  // PVANA, PVSYN
void RegisterCorrelationFilterAtoms();  // XCORR, FFTFILTER1
void RegisterNoiseGateAtom();          // DENOISE1
// WLANA and CCANA: wavelet and Cohen-class analyses of a WAVE item.
void RegisterAnalyserAtoms();
void RegisterMorletAtom();
