// MYATOM, the smallest complete atom: RESULT is VECTOR times a factor from
// ANYDATA, element by element.

#include <algorithm>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "shell/core/key_compare.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The factors from ANYDATA: a text 1 when it is "ON" (any case), else 0; a
// number in every element; a vector as it is, as long as VECTOR; anything
// else 1.
class MyAtom : public AtomOf<MyAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"VECTOR", EInputKind::kVector, L"the vector to multiply; keeps its length"},
      {L"ANYDATA", EInputKind::kAny,
       L"the factor: a number; a vector as long as VECTOR, element by element; the text ON (any case) 1, another "
       L"text 0; anything else 1"}};
  static constexpr SOutputDecl kOutputs[] = {{L"RESULT", L"VECTOR times the factor, element by element"}};
  static constexpr SAtomDescription kDescription{
      L"MYATOM", kInputs, kOutputs, L"the smallest complete atom, an example: a vector times a factor of any kind"};
  static constexpr InputId kVector = InputOf(kInputs, L"VECTOR");
  static constexpr InputId kAnyData = InputOf(kInputs, L"ANYDATA");
  static constexpr OutputId kResult = OutputOf(kOutputs, L"RESULT");

 protected:
  bool Setup() override {
    // Only in the trial: VECTOR fed by an atom not yet prepared.
    if (!IsGiven(kVector)) return true;
    const size_t n = ElementsOf(*Value(kVector)).size();
    if (ShapeVector(kResult, static_cast<int32_t>(n)).empty()) return Fail(L"the outputs cannot be shaped");
    m_work.assign(n, 0.0);
    return true;
  }

  bool Compute() override {
    if (!KeepsLength(kVector, m_work.size())) return false;
    const CShellData& any = In(kAnyData);
    switch (any.GetType()) {
      case CShellData::TypeString:
        std::fill(m_work.begin(), m_work.end(), EqualNoCase(*any.GetString(), L"ON") ? 1.0 : 0.0);
        break;
      case CShellData::TypeScalar:
        std::fill(m_work.begin(), m_work.end(), any.GetScalar());
        break;
      case CShellData::TypeVector: {
        const std::span<const double> factors = ElementsOf(any);
        if (factors.size() != m_work.size()) return Fail(L"inputs are vectors of different length");
        std::copy(factors.begin(), factors.end(), m_work.begin());
        break;
      }
      default:
        std::fill(m_work.begin(), m_work.end(), 1.0);
        break;
    }
    const std::span<const double> x = ElementsOf(In(kVector));
    const std::span<double> y = ElementsOf(Out(kResult));
    for (size_t i = 0; i < m_work.size(); ++i) y[i] = x[i] * m_work[i];
    return true;
  }

 private:
  std::vector<double> m_work;
};

}  // namespace

void RegisterMyAtom() { RegisterAtom<MyAtom>(); }
