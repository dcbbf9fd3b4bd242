#pragma once

// The elementary atoms this library builds, each family registered by its
// own file; RegisterAtoms calls RegisterElementaryAtoms.
void RegisterArithmeticAtoms();
void RegisterReductionAtoms();
void RegisterSelectionAtoms();
void RegisterAveragingAtoms();
void RegisterSignalInAtoms();
void RegisterSignalOutAtoms();
void RegisterResampleAtom();
void RegisterTableAtoms();

inline void RegisterElementaryAtoms() {
  RegisterArithmeticAtoms();
  RegisterReductionAtoms();
  RegisterSelectionAtoms();
  RegisterAveragingAtoms();
  RegisterSignalInAtoms();
  RegisterSignalOutAtoms();
  RegisterResampleAtom();
  RegisterTableAtoms();
}
