#pragma once

// The elementary atoms: arithmetic, reductions, selections, averages,
// signal and table input and output, resampling and the sound devices.
// Each family registers itself from its own file; the program calls
// RegisterElementaryAtoms once at start-up.
void RegisterElementaryAtoms();

void RegisterArithmeticAtoms();
void RegisterReductionAtoms();
void RegisterSelectionAtoms();
void RegisterAveragingAtoms();
void RegisterSignalInAtoms();
void RegisterSignalOutAtoms();
void RegisterResampleAtom();
void RegisterTableAtoms();
void RegisterDeviceAtoms();
