// ABS, TRUNC, ROUND, ADD, SUB, MUL, DIV, MOD, POW, LOG: element-wise
// arithmetic on scalars and vectors. The vector operand is always A; B is a
// vector of A's length or one scalar for every element.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "atoms/elementary/elementary_atoms.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr SInputDecl kOneInput[] = {
    {L"A", EInputKind::kNumeric, L"the operand: a number or a vector"}};
constexpr SInputDecl kTwoInputs[] = {
    {L"A", EInputKind::kNumeric, L"the first operand: a number or a vector (a vector operand must be A)"},
    {L"B", EInputKind::kNumeric, L"the second operand: a number, or a vector of A's length"}};
constexpr SOutputDecl kOutput[] = {{L"Y", L"the result, of A's shape"}};

constexpr InputId kA = InputOf(kTwoInputs, L"A");
constexpr InputId kB = InputOf(kTwoInputs, L"B");
constexpr OutputId kY = OutputOf(kOutput, L"Y");
static_assert(InputOf(kOneInput, L"A").m_nIndex == kA.m_nIndex);

// Y = Op::Apply(A), element by element.
template <class Derived>
class OneOperandAtom : public AtomOf<Derived, KitAtom> {
 protected:
  bool Setup() override {
    bool bVector = false;
    if (!this->ShapeElementWise(kY, {kA}, &bVector)) return false;
    if (bVector) {
      this->Route(&OneOperandAtom::Vector);
    } else {
      this->ShapeScalar(kY, Derived::Apply(this->Value(kA)->GetScalar()));
      this->Route(&OneOperandAtom::Scalar);
    }
    return true;
  }

 private:
  bool Scalar() {
    WriteScalar(this->Out(kY), Derived::Apply(this->In(kA).GetScalar()));
    return true;
  }
  bool Vector() {
    const std::span<const double> a = ElementsOf(this->In(kA));
    const std::span<double> y = ElementsOf(this->Out(kY));
    const size_t n = std::min(a.size(), y.size());
    for (size_t i = 0; i < n; ++i) y[i] = Derived::Apply(a[i]);
    return true;
  }
};

// Y = A op B. Derived gives Apply(a, b) for elements; it may replace the
// scalar form (Scalars) or the loops (VectorScalar, Vectors) where the
// rules of a shape differ. A vector B needs a vector A of its length.
template <class Derived>
class TwoOperandAtom : public AtomOf<Derived, KitAtom> {
 public:
  static double Scalars(double a, double b) { return Derived::Apply(a, b); }
  static void VectorScalar(std::span<const double> a, double b, std::span<double> y) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = Derived::Apply(a[i], b);
  }
  static void Vectors(std::span<const double> a, std::span<const double> b, std::span<double> y) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = Derived::Apply(a[i], b[i]);
  }

 protected:
  bool Setup() override {
    bool bVector = false;
    if (!this->ShapeElementWise(kY, {kA, kB}, &bVector)) return false;
    const CShellData* pB = this->Value(kB);
    if (pB->GetType() == CShellData::TypeVector) {
      this->Route(&TwoOperandAtom::TwoVectors);
    } else if (bVector) {
      this->Route(&TwoOperandAtom::VectorAndScalar);
    } else {
      this->ShapeScalar(kY, Derived::Scalars(this->Value(kA)->GetScalar(), pB->GetScalar()));
      this->Route(&TwoOperandAtom::TwoScalars);
    }
    return true;
  }

 private:
  bool TwoScalars() {
    WriteScalar(this->Out(kY), Derived::Scalars(this->In(kA).GetScalar(), this->In(kB).GetScalar()));
    return true;
  }
  bool VectorAndScalar() {
    const std::span<const double> a = ElementsOf(this->In(kA));
    const std::span<double> y = ElementsOf(this->Out(kY));
    Derived::VectorScalar(a, this->In(kB).GetScalar(), y.first(std::min(a.size(), y.size())));
    return true;
  }
  bool TwoVectors() {
    const std::span<const double> a = ElementsOf(this->In(kA));
    const std::span<const double> b = ElementsOf(this->In(kB));
    const std::span<double> y = ElementsOf(this->Out(kY));
    Derived::Vectors(a, b, y.first(std::min({a.size(), b.size(), y.size()})));
    return true;
  }
};

class AbsAtom : public OneOperandAtom<AbsAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"ABS", kOneInput, kOutput,
      L"The absolute value of A, element by element."};
  static double Apply(double a) { return std::fabs(a); }
};

class TruncAtom : public OneOperandAtom<TruncAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"TRUNC", kOneInput, kOutput,
      L"A truncated toward zero to a whole number, element by element."};
  static double Apply(double a) { return SaturatedTrunc(a); }
};

// Half up, through floor: 2.5 gives 3, -2.5 gives -2, -0.6 gives -1.
class RoundAtom : public OneOperandAtom<RoundAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"ROUND", kOneInput, kOutput,
      L"A rounded to the nearest whole number, halves up (2.5 gives 3, -2.5 gives -2)."};
  static double Apply(double a) { return SaturatedTrunc(std::floor(a + 0.5)); }
};

class AddAtom : public TwoOperandAtom<AddAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"ADD", kTwoInputs, kOutput,
      L"A + B, element by element."};
  static double Apply(double a, double b) { return a + b; }
};

class SubAtom : public TwoOperandAtom<SubAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"SUB", kTwoInputs, kOutput,
      L"A - B, element by element."};
  static double Apply(double a, double b) { return a - b; }
};

class MulAtom : public TwoOperandAtom<MulAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"MUL", kTwoInputs, kOutput,
      L"A * B, element by element."};
  static double Apply(double a, double b) { return a * b; }
};

// A zero divisor gives 0, except between two vectors, where it gives the
// signed infinity of a non-zero dividend (0 / 0 still gives 0).
class DivAtom : public TwoOperandAtom<DivAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"DIV", kTwoInputs, kOutput,
      L"A / B, element by element; a zero divisor gives 0 (between two vectors the signed infinity of a "
      L"non-zero dividend)."};
  static double Apply(double a, double b) { return a / b; }
  static double Scalars(double a, double b) { return b == 0.0 ? 0.0 : a / b; }
  static void VectorScalar(std::span<const double> a, double b, std::span<double> y) {
    if (b == 0.0) {
      std::fill(y.begin(), y.end(), 0.0);
      return;
    }
    for (size_t i = 0; i < y.size(); ++i) y[i] = a[i] / b;
  }
  static void Vectors(std::span<const double> a, std::span<const double> b, std::span<double> y) {
    bool bZeroDivisor = false;
    for (size_t i = 0; i < y.size(); ++i) {
      bZeroDivisor |= b[i] == 0.0;
      y[i] = a[i] / b[i];
    }
    if (bZeroDivisor)
      for (double& v : y)
        if (std::isnan(v)) v = 0.0;
  }
};

// The remainder with the sign of A; 0 for a zero divisor.
class ModAtom : public TwoOperandAtom<ModAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"MOD", kTwoInputs, kOutput,
      L"The remainder of A / B with the sign of A, element by element; 0 for a zero divisor."};
  static double Apply(double a, double b) { return b == 0.0 ? 0.0 : std::fmod(a, b); }
};

// Between scalars a negative base takes a whole exponent (saturated to the
// 32-bit range) and 0 to a negative power is 0; vectors follow the
// library's pow.
class PowAtom : public TwoOperandAtom<PowAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"POW", kTwoInputs, kOutput,
      L"A to the power B, element by element; a negative scalar base takes a whole exponent, 0 to a "
      L"negative power is 0."};
  static double Apply(double a, double b) { return std::pow(a, b); }
  static double Scalars(double a, double b) {
    if (a < 0.0) return std::pow(a, SaturatedTrunc(b));
    if (a == 0.0 && b < 0.0) return 0.0;
    return std::pow(a, b);
  }
};

// The logarithm of A to the base B. Elements are raised to at least the
// smallest normal double first, so that 0 gives a large negative level.
class LogAtom : public TwoOperandAtom<LogAtom> {
 public:
  static constexpr SAtomDescription kDescription{
      L"LOG", kTwoInputs, kOutput,
      L"The logarithm of A to the base B, element by element; A of 0 or below gives about -307."};
  static constexpr double kSmallest = std::numeric_limits<double>::min();

  static double Apply(double a, double b) {
    a = std::max(a, kSmallest);
    if (b == 10.0) return std::log10(a);
    return std::log(a) / std::log(b);
  }
  static double Scalars(double a, double b) {
    if (!(b > 0.0) || std::isnan(a)) return 0.0;
    if (a <= 0.0) return -307.0;
    return std::log(a) / std::log(b);
  }
  static void VectorScalar(std::span<const double> a, double b, std::span<double> y) {
    if (b == 10.0) {
      for (size_t i = 0; i < y.size(); ++i) y[i] = std::log10(std::max(a[i], kSmallest));
    } else if (b == std::numbers::e) {
      for (size_t i = 0; i < y.size(); ++i) y[i] = std::log(std::max(a[i], kSmallest));
    } else {
      const double scale = 1.0 / std::log(b);
      for (size_t i = 0; i < y.size(); ++i) y[i] = std::log(std::max(a[i], kSmallest)) * scale;
    }
  }
};

}  // namespace

void RegisterArithmeticAtoms() {
  RegisterAtom<AbsAtom>();
  RegisterAtom<TruncAtom>();
  RegisterAtom<RoundAtom>();
  RegisterAtom<AddAtom>();
  RegisterAtom<SubAtom>();
  RegisterAtom<MulAtom>();
  RegisterAtom<DivAtom>();
  RegisterAtom<ModAtom>();
  RegisterAtom<PowAtom>();
  RegisterAtom<LogAtom>();
}
