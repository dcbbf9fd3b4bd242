#pragma once

#include "spu/kit_atom.h"

// The kit atoms whose inputs are shared by a family of keywords of
// different layouts and therefore checked by the atom itself: the trial
// step gives the outputs their first values (PrepareFirst), the real one
// checks the inputs and allocates (PrepareInputs), failing through Fail.
class CheckedAtom : public KitAtom {
 protected:
  bool Setup() final {
    if (!IsTrial()) return PrepareInputs();
    PrepareFirst();
    return true;
  }
  // These families still address their ports by position.
  using AtomBase::In;
  using AtomBase::Out;
  using KitAtom::In;
  using KitAtom::Out;
  virtual void PrepareFirst() {}
  virtual bool PrepareInputs() = 0;
  // The value input nPosition (from 1) reads now, or none (no such port).
  const CShellData* InputValue(int32_t nPosition) { return nPosition > 0 ? ReadInput(nPosition - 1) : nullptr; }
  const CShellData* InputValue(std::wstring_view name) { return InputValue(FindInput(name)); }
};
