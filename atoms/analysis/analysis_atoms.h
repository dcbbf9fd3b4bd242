#pragma once

// The analysis atoms (pitch, formants, segmentation, clustering, order
// analysis); the program calls RegisterAnalysisAtoms once at start-up.
void RegisterAnalysisAtoms();

void RegisterMixtureAtoms();
void RegisterDeltaAtoms();
void RegisterTableDistanceAtoms();
