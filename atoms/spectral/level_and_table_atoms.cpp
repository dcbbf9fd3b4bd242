/*
 * Gives callers one function that runs the registrations of seven atom families in turn.
 */
#include "atoms/spectral/level_and_table_atoms.h"

#include "atoms/spectral/spectral_atoms.h"

void RegisterLevelAndTableAtoms() {
  RegisterGeneratorAtoms();
  RegisterLevelMeterAtoms();
  RegisterDynamicsAtoms();
  RegisterSegmentAtoms();
  RegisterLargeTableAtoms();
  RegisterIfAtom();
  RegisterMyAtom();
}
