/*
 * Runs the registration of each elementary family in turn; a new family needs its call added here.
 */
#include "atoms/elementary/elementary_atoms.h"

void RegisterElementaryAtoms() {
  RegisterArithmeticAtoms();
  RegisterReductionAtoms();
  RegisterSelectionAtoms();
  RegisterAveragingAtoms();
  RegisterSignalInAtoms();
  RegisterSignalOutAtoms();
  RegisterResampleAtom();
  RegisterTableAtoms();
  RegisterDeviceAtoms();
}
