// SELECTAB and MASKABC: an element-wise choice between inputs, steered by a
// keyword input read in every cycle (one that names no word counts as the
// first word).

#include <algorithm>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/vector_atom.h"

namespace {

constexpr uint32_t S = CShellData::TypeScalar;
constexpr uint32_t V = CShellData::TypeVector;
constexpr uint32_t X = VectorAtom::kAnyType;

constexpr const wchar_t* kY[] = {L"Y"};

// The element i of a vector, or the scalar for every i.
struct SOperand {
  // Keeps a span over the elements, not a copy of them. An empty value reads as 0.0 when it is
  // taken as a scalar.
  explicit SOperand(const CShellData& value)
      : m_elements(ElementsOf(value)), m_bScalar(value.GetType() != CShellData::TypeVector),
        m_scalar(m_elements.empty() ? 0.0 : m_elements[0]) {}
  double operator[](size_t i) const { return m_bScalar ? m_scalar : m_elements[i]; }
  // Elements this operand can give.
  size_t Size() const { return m_bScalar ? SIZE_MAX : m_elements.size(); }

  // Declared ahead of m_scalar, whose initializer reads it; members are initialized in order of
  // declaration.
  std::span<const double> m_elements;
  bool m_bScalar;
  double m_scalar;
};

// The result is a position in words, so the case labels of SelectValue and MaskValue depend on the
// order of their kWords.
int32_t SelectorIndex(const CShellData& value, std::span<const wchar_t* const> words) {
  int32_t nIndex = 0;
  return ReadKeyword(&value, words, 0, &nIndex) ? nIndex : 0;
}

// Y is A, B, or their element-wise minimum or maximum.
class SelectAbAtom : public AtomOf<SelectAbAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kInputs[] = {L"A", L"B", L"SEL"};
  static constexpr const wchar_t* kWords[] = {L"A", L"B", L"MINIMUM", L"MAXIMUM"};
  static constexpr SAtomDescription kDescription{L"SELECTAB", kInputs, kY};
  // Rows of four types: A, B, SEL, Y. Row 0 is all scalar, which Process tests for; the others
  // have a vector A and give a vector Y. A scalar A with a vector B has no row.
  static constexpr uint32_t kTable[] = {S, S, X, S, V, S, X, V, V, V, X, V};

  // A comparison with NaN is false, so MINIMUM and MAXIMUM then give b: a = NaN, b = 2 gives 2,
  // while a = 2, b = NaN gives NaN.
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

  bool Prepare() override { return PrepareBySignature(kTable, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const SOperand a(In(0));
    const SOperand b(In(1));
    const int32_t nSel = SelectorIndex(In(2), kWords);
    if (GetMatchedRow() == 0) {
      WriteScalar(Out(0), SelectValue(a[0], b[0], nSel));
    } else {
      const std::span<double> y = ElementsOf(Out(0));
      // A scalar's Size() is SIZE_MAX and so never sets the length. With 4 elements in Y, 3 in A
      // and a scalar B, n is 3 and the loop leaves y[3] alone.
      const size_t n = std::min({y.size(), a.Size(), b.Size()});
      for (size_t i = 0; i < n; ++i) y[i] = SelectValue(a[i], b[i], nSel);
    }
    return EndStep(true, true);
  }
};

// Y is C where A compares with B as COND says, else A. NaN compares false.
class MaskAbcAtom : public AtomOf<MaskAbcAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kInputs[] = {L"A", L"B", L"C", L"COND"};
  static constexpr const wchar_t* kWords[] = {L"<", L">", L"<=", L">="};
  static constexpr SAtomDescription kDescription{L"MASKABC", kInputs, kY};
  // Rows of five types: A, B, C, COND, Y. After the all-scalar row 0, A is a vector while B and C
  // take each mix of scalar and vector.
  static constexpr uint32_t kTable[] = {S, S, S, X, S, V, S, S, X, V, V, S, V, X, V,
                                        V, V, S, X, V, V, V, V, X, V};

  // With a = 5, b = 3, c = 0, the word > (index 1) gives 0 and < (index 0) gives 5.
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

  bool Prepare() override { return PrepareBySignature(kTable, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const SOperand a(In(0));
    const SOperand b(In(1));
    const SOperand c(In(2));
    const int32_t nCond = SelectorIndex(In(3), kWords);
    if (GetMatchedRow() == 0) {
      WriteScalar(Out(0), MaskValue(a[0], b[0], c[0], nCond));
    } else {
      const std::span<double> y = ElementsOf(Out(0));
      const size_t n = std::min({y.size(), a.Size(), b.Size(), c.Size()});
      for (size_t i = 0; i < n; ++i) y[i] = MaskValue(a[i], b[i], c[i], nCond);
    }
    return EndStep(true, true);
  }
};

}  // namespace

// The atom classes are local to this file, so they reach the registry through this call.
void RegisterSelectionAtoms() {
  RegisterAtom<SelectAbAtom>();
  RegisterAtom<MaskAbcAtom>();
}
