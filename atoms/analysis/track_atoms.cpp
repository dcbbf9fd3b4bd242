/*
 * Gathers the registrations of five tracking and segmentation atoms behind one call.
 */
#include "atoms/analysis/track_atoms.h"

#include "atoms/analysis/analysis_atoms.h"

void RegisterTrackAtoms() {
  RegisterRmsbAtom();
  RegisterF0HGridAtom();
  RegisterF0SiftAtom();
  RegisterFormantsAtom();
  RegisterASeg1Atom();
}
