// IF: Y takes Then or Else by a relation between A and B, chosen by the
// number Operator.

#include <cmath>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Operator: 0 A > B, 1 A < B, 2 A >= B, 3 A <= B, 4 A = B, 5 A differs
// from B; truncated toward zero. Y is Then when the relation holds, else
// Else; under another Operator Y keeps its value. All five are read each
// cycle as scalars (anything else counts 0) and checked at preparation.
class IfAtom : public AtomOf<IfAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumber, L"left side of the relation"},
      {L"Operator", EInputKind::kNumber, kRequired, 0.0, 5.0,
       L"the relation, truncated: 0 A > B, 1 A < B, 2 A >= B, 3 A <= B, 4 A = B, 5 A differs from B"},
      {L"B", EInputKind::kNumber, L"right side of the relation"},
      {L"Then", EInputKind::kNumber, 0.0, L"Y when the relation holds"},
      {L"Else", EInputKind::kNumber, 0.0, L"Y when it does not"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"Then or Else"}};
  static constexpr SAtomDescription kDescription{
      L"IF", kInputs, kOutputs, L"one of two numbers, chosen each cycle by a relation between two others"};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kOperator = InputOf(kInputs, L"Operator");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kThen = InputOf(kInputs, L"Then");
  static constexpr InputId kElse = InputOf(kInputs, L"Else");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    return true;
  }

  bool Compute() override {
    const double a = In(kA).GetScalar();
    const double b = In(kB).GetScalar();
    const double code = In(kOperator).GetScalar();
    if (!(code > -1.0 && code < 6.0)) return true;
    bool bHolds = false;
    switch (static_cast<int>(code)) {
      case 0: bHolds = a > b; break;
      case 1: bHolds = a < b; break;
      case 2: bHolds = a >= b; break;
      case 3: bHolds = a <= b; break;
      case 4: bHolds = a == b; break;
      default: bHolds = !(a == b); break;
    }
    WriteScalar(Out(kY), In(bHolds ? kThen : kElse).GetScalar());
    return true;
  }
};

}  // namespace

void RegisterIfAtom() { RegisterAtom<IfAtom>(); }
