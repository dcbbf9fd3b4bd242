#include "atoms/analysis/analysis_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterKlattSynthesisAtom();
  RegisterAdditiveSynthesisAtoms();
  RegisterMaskedComponentAtom();
  RegisterChannelVocoderAtom();
  RegisterEventSyncAtom();
}
