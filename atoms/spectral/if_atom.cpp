// IF: Y takes Then or Else by a relation between A and B, chosen by the
// number Operator.

#include <cmath>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// A number as IF reads it at preparation: a scalar's value or a vector's
// length; false for other values.
bool ReadNumberOrLength(const CShellData* pValue, double* pNumber) {
  if (!pValue) return false;
  if (pValue->GetType() == CShellData::TypeScalar) *pNumber = pValue->GetScalar();
  else if (pValue->GetType() == CShellData::TypeVector) *pNumber = pValue->GetRows();
  else return false;
  return true;
}

// Operator: 0 A > B, 1 A < B, 2 A >= B, 3 A <= B, 4 A = B, 5 A differs
// from B; truncated toward zero. Y is Then when the relation holds, else
// Else; under another Operator Y keeps its value.
class IfAtom : public AtomOf<IfAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {{L"A"}, {L"Operator"}, {L"B"}, {L"Then"}, {L"Else"}};
  static constexpr const wchar_t* kOutputs[] = {L"Y"};
  static constexpr SAtomDescription kDescription{L"IF", kInputs, kOutputs};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kOperator = InputOf(kInputs, L"Operator");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kThen = InputOf(kInputs, L"Then");
  static constexpr InputId kElse = InputOf(kInputs, L"Else");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    double a = 0.0, b = 0.0, code = 0.0;
    if (!ReadNumberOrLength(Value(kA), &a)) return Fail(L"A is no number");
    if (!ReadNumberOrLength(Value(kB), &b)) return Fail(L"B is no number");
    if (!ReadNumberOrLength(Value(kOperator), &code)) return Fail(L"Operator is no number");
    if (!(code >= 0.0 && code <= 5.0)) return Fail(L"Operator out of range 0 to 5");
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
