/*
 * Enters the analysis atoms in the registry through one call, handing the work to a registration
 * function per atom or family, so a new atom of this group needs its call added here.
 */
#include "atoms/analysis/analysis_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterRmsbAtom();
  RegisterF0HGridAtom();
  RegisterF0SiftAtom();
  RegisterFormantsAtom();
  RegisterASeg1Atom();
  RegisterF0AcAtom();
  RegisterPeriodsAtom();
  RegisterPerturbationAtom();
  RegisterClusteringAtoms();
  RegisterKlattSynthesisAtom();
  // One call can enter several atoms, here ADDSYN and SHEPARD.
  RegisterAdditiveSynthesisAtoms();
  RegisterMaskedComponentAtom();
  RegisterChannelVocoderAtom();
  RegisterEventSyncAtom();
  RegisterBandDescriptorAtoms();
  RegisterLevelShapeAtoms();
  RegisterFrameClassAtom();
  RegisterEventSegmentAtom();
  RegisterEventRecorderAtom();
  RegisterOrderSpectrumAtom();
  RegisterSpectralBandAtom();
  RegisterOrderBandAtom();
  RegisterOrderAngleAtom();
  RegisterOrderFilterAtom();
  RegisterOrderBlockAtoms();
  RegisterVoldKalmanAtom();
  RegisterOrderSpekAtom();
  RegisterMfccAtom();
  RegisterPeriodicityAtom();
  RegisterMixtureAtoms();
  RegisterDeltaAtoms();
  RegisterTableDistanceAtoms();
}
