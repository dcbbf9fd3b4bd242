#include "atoms/analysis/analysis_atoms.h"

// No analysis atom is built yet: their keywords stay "not built yet".
void RegisterAnalysisAtoms() {}
