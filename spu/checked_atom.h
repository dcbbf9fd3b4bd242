#pragma once

#include "spu/atom_base.h"

// Base of the atoms that check their inputs themselves: the first
// preparation call gives the outputs their first values (PrepareFirst) and
// moves to preparing; the second checks the inputs and allocates
// (PrepareInputs), and leaves the atom prepared or, on false, failed with
// the text PrepareInputs gave through Fail.
class CheckedAtom : public AtomBase {
 public:
  bool Prepare() final {
    switch (GetState()) {
      case kPortsDefined:
        PrepareFirst();
        SetState(kFirstPrepared);
        return true;
      case kFirstPrepared: {
        const int32_t nFailures = GetFailureCount();
        if (!PrepareInputs()) {
          if (GetFailureCount() == nFailures) Fail(L"refused to prepare");
          SetState(kFailed);
          return false;
        }
        SetState(kPrepared);
        return true;
      }
      default:
        return GetState() != kConstructed && GetState() != kFailed;
    }
  }

 protected:
  virtual void PrepareFirst() {}
  virtual bool PrepareInputs() = 0;
  // The value input nPosition (from 1) reads now, or none (no such port).
  const CShellData* InputValue(int32_t nPosition) { return nPosition > 0 ? ReadInput(nPosition - 1) : nullptr; }
  const CShellData* InputValue(std::wstring_view name) { return InputValue(FindInput(name)); }
};
