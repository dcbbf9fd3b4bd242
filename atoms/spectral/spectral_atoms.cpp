/*
 * Passes the one start-up call on to the registration function that each atom family defines in
 * its own file, so a new family needs a declaration in the header and a call here.
 */
#include "atoms/spectral/spectral_atoms.h"

void RegisterSpectralAtoms() {
  RegisterSpectrumAtoms();
  RegisterLinearPredictionAtoms();
  RegisterWindowAtom();
  RegisterVectorShapingAtoms();
  RegisterPeaksAtom();
  RegisterGeneratorAtoms();
  RegisterLevelMeterAtoms();
  RegisterDynamicsAtoms();
  RegisterSegmentAtoms();
  RegisterLargeTableAtoms();
  RegisterIfAtom();
  RegisterMyAtom();
  RegisterConversionAtoms();
  RegisterDctAtom();
  RegisterWeightingAtom();
  RegisterHilbertAtom();
  RegisterWignerAtom();
  RegisterFrameFftAtoms();
  RegisterPhaseVocoderAtoms();
  RegisterCorrelationFilterAtoms();
  RegisterNoiseGateAtom();
  RegisterAnalyserAtoms();
  RegisterMorletAtom();
}
