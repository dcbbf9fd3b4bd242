// ABS, TRUNC, ROUND, ADD, SUB, MUL, DIV, MOD, POW, LOG: element-wise
// arithmetic on scalars and vectors. The vector operand is always A; B is a
// vector of A's length or one scalar for every element.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/vector_atom.h"

namespace {

constexpr uint32_t S = CShellData::TypeScalar;
constexpr uint32_t V = CShellData::TypeVector;
enum Row : int32_t { kScalars = 0, kVectorScalar = 1, kVectors = 2 };

constexpr uint32_t kOneOperand[] = {S, S, V, V};
constexpr uint32_t kTwoOperand[] = {S, S, S, V, S, V, V, V, V};

constexpr const wchar_t* kOneInput[] = {L"A"};
constexpr const wchar_t* kTwoInputs[] = {L"A", L"B"};
constexpr const wchar_t* kOutput[] = {L"Y"};

// Y = Op::Apply(A), element by element.
template <class Derived>
class OneOperandAtom : public AtomOf<Derived, VectorAtom> {
 public:
  bool Prepare() override {
    if (!this->PrepareBySignature(kOneOperand, 0)) return false;
    if (this->GetState() == AtomBase::kPrepared && this->GetMatchedRow() == kScalars)
      if (const CShellData* pA = this->ReadInput(0)) SetOutputScalar(*this, 1, Derived::Apply(pA->GetScalar()));
    return true;
  }
  bool Process() override {
    bool bContinue = false;
    if (!this->BeginStep(&bContinue)) return bContinue;
    if (this->GetMatchedRow() == kScalars) {
      WriteScalar(this->Out(0), Derived::Apply(this->In(0).GetScalar()));
    } else {
      const std::span<const double> a = ElementsOf(this->In(0));
      const std::span<double> y = ElementsOf(this->Out(0));
      const size_t n = std::min(a.size(), y.size());
      for (size_t i = 0; i < n; ++i) y[i] = Derived::Apply(a[i]);
    }
    return this->EndStep(true, true);
  }
};

// Y = A op B. Derived gives Apply(a, b) for elements; it may replace the
// scalar form (Scalars) or the loops (VectorScalar, Vectors) where the
// rules of a row differ.
template <class Derived>
class TwoOperandAtom : public AtomOf<Derived, VectorAtom> {
 public:
  static double Scalars(double a, double b) { return Derived::Apply(a, b); }
  static void VectorScalar(std::span<const double> a, double b, std::span<double> y) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = Derived::Apply(a[i], b);
  }
  static void Vectors(std::span<const double> a, std::span<const double> b, std::span<double> y) {
    for (size_t i = 0; i < y.size(); ++i) y[i] = Derived::Apply(a[i], b[i]);
  }

  bool Prepare() override {
    if (!this->PrepareBySignature(kTwoOperand, 0)) return false;
    if (this->GetState() == AtomBase::kPrepared && this->GetMatchedRow() == kScalars) {
      const CShellData* pA = this->ReadInput(0);
      const CShellData* pB = this->ReadInput(1);
      if (pA && pB) SetOutputScalar(*this, 1, Derived::Scalars(pA->GetScalar(), pB->GetScalar()));
    }
    return true;
  }
  bool Process() override {
    bool bContinue = false;
    if (!this->BeginStep(&bContinue)) return bContinue;
    const CShellData& a = this->In(0);
    const CShellData& b = this->In(1);
    switch (this->GetMatchedRow()) {
      case kScalars:
        WriteScalar(this->Out(0), Derived::Scalars(a.GetScalar(), b.GetScalar()));
        break;
      case kVectorScalar: {
        const std::span<const double> pa = ElementsOf(a);
        const std::span<double> y = ElementsOf(this->Out(0));
        Derived::VectorScalar(pa, b.GetScalar(), y.first(std::min(pa.size(), y.size())));
        break;
      }
      default: {
        const std::span<const double> pa = ElementsOf(a);
        const std::span<const double> pb = ElementsOf(b);
        const std::span<double> y = ElementsOf(this->Out(0));
        Derived::Vectors(pa, pb, y.first(std::min({pa.size(), pb.size(), y.size()})));
        break;
      }
    }
    return this->EndStep(true, true);
  }
};

class AbsAtom : public OneOperandAtom<AbsAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"ABS", kOneInput, kOutput};
  static double Apply(double a) { return std::fabs(a); }
};

class TruncAtom : public OneOperandAtom<TruncAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"TRUNC", kOneInput, kOutput};
  static double Apply(double a) { return SaturatedTrunc(a); }
};

// Half up, through floor: 2.5 gives 3, -2.5 gives -2, -0.6 gives -1.
class RoundAtom : public OneOperandAtom<RoundAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"ROUND", kOneInput, kOutput};
  static double Apply(double a) { return SaturatedTrunc(std::floor(a + 0.5)); }
};

class AddAtom : public TwoOperandAtom<AddAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"ADD", kTwoInputs, kOutput};
  static double Apply(double a, double b) { return a + b; }
};

class SubAtom : public TwoOperandAtom<SubAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"SUB", kTwoInputs, kOutput};
  static double Apply(double a, double b) { return a - b; }
};

class MulAtom : public TwoOperandAtom<MulAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"MUL", kTwoInputs, kOutput};
  static double Apply(double a, double b) { return a * b; }
};

// A zero divisor gives 0, except between two vectors, where it gives the
// signed infinity of a non-zero dividend (0 / 0 still gives 0).
class DivAtom : public TwoOperandAtom<DivAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"DIV", kTwoInputs, kOutput};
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
  static constexpr SAtomDescription kDescription{L"MOD", kTwoInputs, kOutput};
  static double Apply(double a, double b) { return b == 0.0 ? 0.0 : std::fmod(a, b); }
};

// Between scalars a negative base takes a whole exponent (saturated to the
// 32-bit range) and 0 to a negative power is 0; vectors follow the
// library's pow.
class PowAtom : public TwoOperandAtom<PowAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"POW", kTwoInputs, kOutput};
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
  static constexpr SAtomDescription kDescription{L"LOG", kTwoInputs, kOutput};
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
