#include "atoms/analysis/analysis_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterMfccAtom();
  RegisterPeriodicityAtom();
}
