#include "atoms/analysis/analysis_atoms.h"

#include "atoms/analysis/clustering_atoms.h"
#include "atoms/analysis/voice_atoms.h"

void RegisterAnalysisAtoms() {
  RegisterVoiceAtoms();
  RegisterClusteringAtoms();
}
