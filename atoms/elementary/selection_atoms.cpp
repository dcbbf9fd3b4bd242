// SELECTAB and MASKABC: an element-wise choice between inputs, steered by a
// keyword input read in every cycle (one that names no word counts as the
// first word).

#include <algorithm>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The element i of a vector, or the scalar for every i.
struct SOperand {
  explicit SOperand(const CShellData& value)
      : m_elements(ElementsOf(value)), m_bScalar(value.GetType() != CShellData::TypeVector),
        m_scalar(m_elements.empty() ? 0.0 : m_elements[0]) {}
  double operator[](size_t i) const { return m_bScalar ? m_scalar : m_elements[i]; }
  // Elements this operand can give.
  size_t Size() const { return m_bScalar ? SIZE_MAX : m_elements.size(); }

  std::span<const double> m_elements;
  bool m_bScalar;
  double m_scalar;
};

int32_t SelectorIndex(const CShellData& value, std::span<const wchar_t* const> words) {
  int32_t nIndex = 0;
  return ReadKeyword(&value, words, 0, &nIndex) ? nIndex : 0;
}

// Y is A, B, or their element-wise minimum or maximum.
class SelectAbAtom : public AtomOf<SelectAbAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kWords[] = {L"A", L"B", L"MINIMUM", L"MAXIMUM"};
  // SEL is read each cycle; a value that names no word takes A, constant or not.
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumeric, L"the first values: a number or a vector (a vector operand must be A)"},
      {L"B", EInputKind::kNumeric, L"the second values: a number, or a vector of A's length"},
      SInputDecl{L"SEL", EInputKind::kWord, 0.0, 0.0, 0.0, kWords,
                 L"what Y is: A, B, or their element-wise MINIMUM or MAXIMUM; read every cycle, unknown gives A"}
          .ReadsUnreadableAs(0.0)};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the chosen values, of A's shape"}};
  static constexpr SAtomDescription kDescription{
      L"SELECTAB", kInputs, kOutputs, L"A, B, or their element-wise minimum or maximum, chosen every cycle."};
  static constexpr OutputId kSelectionOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kSel = InputOf(kInputs, L"SEL");

  static double SelectValue(double a, double b, int32_t nSel) {
    switch (nSel) {
      case 1:
        return b;
      case 2:
        return a < b ? a : b;
      case 3:
        return a > b ? a : b;
      default:
        return a;
    }
  }

  bool Setup() override { return ShapeElementWise(kSelectionOutY, {kA, kB}, &m_bVector); }
  bool Compute() override {
    const SOperand a(In(kA));
    const SOperand b(In(kB));
    const int32_t nSel = SelectorIndex(In(kSel), kWords);
    if (!m_bVector) {
      WriteScalar(Out(kSelectionOutY), SelectValue(a[0], b[0], nSel));
      return true;
    }
    const std::span<double> y = ElementsOf(Out(kSelectionOutY));
    const size_t n = std::min({y.size(), a.Size(), b.Size()});
    for (size_t i = 0; i < n; ++i) y[i] = SelectValue(a[i], b[i], nSel);
    return true;
  }

 private:
  bool m_bVector = false;
};

// Y is C where A compares with B as COND says, else A. NaN compares false.
class MaskAbcAtom : public AtomOf<MaskAbcAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kWords[] = {L"<", L">", L"<=", L">="};
  // COND is read each cycle; a value that names no word takes <, constant or not.
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumeric, L"the values passed on: a number or a vector (a vector operand must be A)"},
      {L"B", EInputKind::kNumeric, L"what A is compared with: a number, or a vector of A's length"},
      {L"C", EInputKind::kNumeric, L"the values put where the comparison holds: a number, or a vector of A's length"},
      SInputDecl{L"COND", EInputKind::kWord, 0.0, 0.0, 0.0, kWords,
                 L"how A compares with B: <, >, <= or >=; read every cycle, unknown gives <"}
          .ReadsUnreadableAs(0.0)};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the chosen values, of A's shape"}};
  static constexpr SAtomDescription kDescription{
      L"MASKABC", kInputs, kOutputs, L"C where A compares with B as COND says, else A, element by element."};
  static constexpr OutputId kSelectionOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kC = InputOf(kInputs, L"C");
  static constexpr InputId kCond = InputOf(kInputs, L"COND");

  static double MaskValue(double a, double b, double c, int32_t nCond) {
    switch (nCond) {
      case 1:
        return a > b ? c : a;
      case 2:
        return a <= b ? c : a;
      case 3:
        return a >= b ? c : a;
      default:
        return a < b ? c : a;
    }
  }

  bool Setup() override { return ShapeElementWise(kSelectionOutY, {kA, kB, kC}, &m_bVector); }
  bool Compute() override {
    const SOperand a(In(kA));
    const SOperand b(In(kB));
    const SOperand c(In(kC));
    const int32_t nCond = SelectorIndex(In(kCond), kWords);
    if (!m_bVector) {
      WriteScalar(Out(kSelectionOutY), MaskValue(a[0], b[0], c[0], nCond));
      return true;
    }
    const std::span<double> y = ElementsOf(Out(kSelectionOutY));
    const size_t n = std::min({y.size(), a.Size(), b.Size(), c.Size()});
    for (size_t i = 0; i < n; ++i) y[i] = MaskValue(a[i], b[i], c[i], nCond);
    return true;
  }

 private:
  bool m_bVector = false;
};

}  // namespace

void RegisterSelectionAtoms() {
  RegisterAtom<SelectAbAtom>();
  RegisterAtom<MaskAbcAtom>();
}
