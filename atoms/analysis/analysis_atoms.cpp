#include "atoms/analysis/analysis_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterMixtureAtoms();
  RegisterDeltaAtoms();
  RegisterTableDistanceAtoms();
}
