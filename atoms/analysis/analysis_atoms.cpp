#include "atoms/analysis/analysis_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterBandDescriptorAtoms();
  RegisterLevelShapeAtoms();
  RegisterFrameClassAtom();
  RegisterEventSegmentAtom();
  RegisterEventRecorderAtom();
  RegisterOrderSpectrumAtom();
  RegisterSpectralBandAtom();
  RegisterOrderBandAtom();
}
