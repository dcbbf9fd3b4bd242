// LENGTH, SUM, RMS, DOT, RANGE, STAT, MIX and EXSTAT: a vector reduced to a
// few numbers per cycle, or two vectors mixed.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/checked_atom.h"
#include "spu/elementary_atoms.h"
#include "spu/output_write.h"
#include "spu/vector_atom.h"

namespace {

constexpr uint32_t S = CShellData::TypeScalar;
constexpr uint32_t V = CShellData::TypeVector;

// Each table lists the accepted combinations of port types one after another, inputs first and
// then outputs. kMix holds two of five entries: all scalars, or V, S, V, S, V for A, KA, B, KB and
// Y. A scalar paired with a vector is in neither kDot nor kMix.
constexpr uint32_t kReduce[] = {S, S, V, S};
constexpr uint32_t kDot[] = {S, S, S, V, V, S};
constexpr uint32_t kPair[] = {S, S, S, V, S, S};
constexpr uint32_t kMix[] = {S, S, S, S, S, V, S, V, S, V};

constexpr double kFloatMax = std::numeric_limits<float>::max();

constexpr const wchar_t* kA[] = {L"A"};
constexpr const wchar_t* kY[] = {L"Y"};

// A scalar counts as a vector of one element throughout.
class LengthAtom : public AtomOf<LengthAtom, VectorAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"LENGTH", kA, kY};

  bool Prepare() override {
    if (!PrepareBySignature(kReduce, 0)) return false;
    // Y is set only once the state is kPrepared, as the call above can succeed earlier than that.
    // A vector of five gives 5, a scalar 1. ReadInput counts ports from 0, SetOutputScalar from 1.
    if (GetState() == kPrepared)
      if (const CShellData* pA = ReadInput(0)) SetOutputScalar(*this, 1, static_cast<double>(ElementsOf(*pA).size()));
    return true;
  }
  // Y keeps the length A had when the circuit was prepared.
  bool Process() override {
    bool bContinue = false;
    // When the step does not begin, nothing may be read or written, and bContinue is what Process
    // has to return. The other atoms here follow the same pattern.
    if (!BeginStep(&bContinue)) return bContinue;
    return EndStep(true, true);
  }
};

class SumAtom : public AtomOf<SumAtom, VectorAtom> {
 public:
  static constexpr SAtomDescription kDescription{L"SUM", kA, kY};

  bool Prepare() override { return PrepareBySignature(kReduce, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    double sum = 0.0;
    // An empty vector leaves the sum at 0.
    for (double v : ElementsOf(In(0))) sum += v;
    WriteScalar(Out(0), sum);
    return EndStep(true, true);
  }
};

// Y the root mean square, Z its level in dB; silence gives Z the smallest
// normal float, as stored analyses expect.
class RmsAtom : public AtomOf<RmsAtom, CheckedAtom> {
 public:
  static constexpr const wchar_t* kOutputs[] = {L"Y", L"Z"};
  static constexpr SAtomDescription kDescription{L"RMS", kA, kOutputs};

  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    double y = 0.0;
    if (m_bVector) {
      const std::span<const double> a = ElementsOf(In(0));
      double s = 0.0;
      for (double v : a) s += v * v;
      // The test for s above 0 also keeps an empty vector from dividing 0 by 0. For 3 and 4, s is
      // 25 and y the root of 12.5, about 3.54.
      y = s > 0.0 ? std::sqrt(s / static_cast<double>(a.size())) : 0.0;
    } else {
      // The root mean square of a single number is its magnitude: -0.5 gives 0.5, about -6 dB in
      // Z.
      y = std::fabs(In(0).GetScalar());
    }
    WriteScalar(Out(0), y);
    WriteScalar(Out(1), y > 0.0 ? 20.0 * std::log10(y) : std::numeric_limits<float>::min());
    return EndStep(true, true);
  }

 protected:
  // Both outputs are scalars whatever A turns out to be, so they can take their type before A is
  // looked at.
  void PrepareFirst() override {
    SetOutputScalar(*this, 1, 0.0);
    SetOutputScalar(*this, 2, 0.0);
  }
  bool PrepareInputs() override {
    const CShellData* pA = InputValue(1);
    if (!pA || (pA->GetType() != S && pA->GetType() != V)) return false;
    // Process picks its branch by this flag and does not look at the type again. InputValue(1)
    // here is the same port as In(0) there.
    m_bVector = pA->GetType() == V;
    return true;
  }

 private:
  bool m_bVector = false;
};

class DotAtom : public AtomOf<DotAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kInputs[] = {L"A", L"B"};
  static constexpr SAtomDescription kDescription{L"DOT", kInputs, kY};

  bool Prepare() override { return PrepareBySignature(kDot, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const std::span<const double> a = ElementsOf(In(0));
    const std::span<const double> b = ElementsOf(In(1));
    double dot = 0.0;
    // Stops at the shorter vector: 1, 2, 3 with 4, 5 gives 4 + 10 = 14.
    for (size_t i = 0, n = std::min(a.size(), b.size()); i < n; ++i) dot += a[i] * b[i];
    WriteScalar(Out(0), dot);
    return EndStep(true, true);
  }
};

class RangeAtom : public AtomOf<RangeAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kOutputs[] = {L"MIN", L"MAX"};
  static constexpr SAtomDescription kDescription{L"RANGE", kA, kOutputs};

  bool Prepare() override { return PrepareBySignature(kPair, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const std::span<const double> a = ElementsOf(In(0));
    // Starts from the first element, not from 0, or a vector of 3 and 5 would report a minimum of
    // 0. An empty vector gives 0 for both outputs.
    double lo = a.empty() ? 0.0 : a[0];
    double hi = lo;
    for (double v : a) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    WriteScalar(Out(0), lo);
    WriteScalar(Out(1), hi);
    return EndStep(true, true);
  }
};

// MY the mean, SIGMA the sample standard deviation (0 below two elements).
class StatAtom : public AtomOf<StatAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kOutputs[] = {L"MY", L"SIGMA"};
  static constexpr SAtomDescription kDescription{L"STAT", kA, kOutputs};

  bool Prepare() override { return PrepareBySignature(kPair, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const std::span<const double> a = ElementsOf(In(0));
    const auto n = static_cast<double>(a.size());
    double sum = 0.0;
    for (double v : a) sum += v;
    const double mean = a.empty() ? 0.0 : sum / n;
    // Deviations from the mean: no cancellation for signals far from 0.
    double squares = 0.0;
    // Needs the finished mean, hence a second pass. For 2, 4, 6 the mean is 4 and the squares add
    // up to 8; divided by n - 1 = 2 that is 4, so SIGMA is 2.
    for (double v : a) squares += (v - mean) * (v - mean);
    WriteScalar(Out(0), mean);
    WriteScalar(Out(1), a.size() >= 2 && squares > 0.0 ? std::sqrt(squares / (n - 1.0)) : 0.0);
    return EndStep(true, true);
  }
};

// Y = KA * A + KB * B.
class MixAtom : public AtomOf<MixAtom, VectorAtom> {
 public:
  static constexpr const wchar_t* kInputs[] = {L"A", L"KA", L"B", L"KB"};
  static constexpr SAtomDescription kDescription{L"MIX", kInputs, kY};

  bool Prepare() override { return PrepareBySignature(kMix, 0); }
  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    const std::span<const double> a = ElementsOf(In(0));
    const std::span<const double> b = ElementsOf(In(2));
    const double ka = In(1).GetScalar();
    const double kb = In(3).GetScalar();
    const std::span<double> y = ElementsOf(Out(0));
    // Bounded by all three lengths, because Y keeps the size it got at preparation; elements of Y
    // beyond the shortest keep their former value. KA 2, A 3, KB 0.5 and B 4 give 8.
    for (size_t i = 0, n = std::min({a.size(), b.size(), y.size()}); i < n; ++i) y[i] = ka * a[i] + kb * b[i];
    return EndStep(true, true);
  }
};

// Weighted moments of the positions X with the weights PX: M1 the mean, M2
// the deviation, M3 and M4 the third and fourth central moments; NORM 1
// gives the coefficient of variation, skewness and kurtosis instead. An
// empty or scalar X means positions counted from 0 or from that scalar; a
// missing PX means equal weights.
class ExStatAtom : public AtomOf<ExStatAtom, CheckedAtom> {
 public:
  static constexpr const wchar_t* kInputs[] = {L"X", L"PX", L"NORM"};
  static constexpr const wchar_t* kOutputs[] = {L"M1", L"M2", L"M3", L"M4", L"N"};
  static constexpr SAtomDescription kDescription{L"EXSTAT", kInputs, kOutputs};

  bool Process() override {
    bool bContinue = false;
    if (!BeginStep(&bContinue)) return bContinue;
    // A filled member vector takes the place of its input. PrepareInputs fills at most one of the
    // two, so at least one of X and PX is read afresh in each cycle.
    const std::span<const double> x = m_positions.empty() ? ElementsOf(In(0)) : std::span<const double>(m_positions);
    const std::span<const double> p = m_weights.empty() ? ElementsOf(In(1)) : std::span<const double>(m_weights);
    const size_t n = std::min(x.size(), p.size());
    double w = 0.0;
    double m1 = 0.0;
    for (size_t i = 0; i < n; ++i) {
      w += p[i];
      // Positions 0 and 1 with weights 1 and 3 give w = 4 and a mean of 3 / 4 = 0.75.
      m1 += x[i] * p[i];
    }
    m1 /= w;
    double s2 = 0.0, s3 = 0.0, s4 = 0.0;
    for (size_t i = 0; i < n; ++i) {
      const double d = x[i] - m1;
      const double d2 = d * d;
      s2 += d2 * p[i];
      s3 += d2 * d * p[i];
      s4 += d2 * d2 * p[i];
    }
    // Divides by the total weight, not by a count less one as STAT does. In the same example s2 is
    // 0.75, so m2 is the root of 0.1875, about 0.433.
    double m2 = std::sqrt(s2 / w);
    double m3 = s3 / w;
    double m4 = s4 / w;
    if (m_bNormalised) {
      // The order matters: m3 and m4 are divided by powers of the deviation, so m2 may become the
      // coefficient of variation only after them. The kurtosis is not reduced by 3.
      m3 /= m2 * m2 * m2;
      m4 /= m2 * m2 * m2 * m2;
      m2 /= m1;
    }
    WriteScalar(Out(0), m1);
    WriteScalar(Out(1), m2);
    WriteScalar(Out(2), m3);
    WriteScalar(Out(3), m4);
    // N is not written here; it keeps the count set at preparation.
    return EndStep(true, true);
  }

 protected:
  bool PrepareInputs() override {
    // Preparation can run more than once, and a vector left from an earlier step would hide the
    // input in Process.
    m_positions.clear();
    m_weights.clear();
    const CShellData* pX = InputValue(1);
    const CShellData* pP = InputValue(2);
    if (!pX || !pP) return false;
    size_t n = 0;
    double start = 0.0;
    const bool bPositions = pX->GetType() == V;
    // A scalar X is limited to the float range before it is narrowed to float, since a larger
    // double has no defined conversion. An empty X leaves the start at 0.
    if (bPositions) n = ElementsOf(*pX).size();
    else if (pX->GetType() == S)
      start = static_cast<float>(std::clamp(pX->GetScalar(), -kFloatMax, kFloatMax));
    else if (pX->GetType() != CShellData::TypeEmpty) return false;
    if (pP->GetType() == V) {
      // Two vectors must agree in length; otherwise the length comes from whichever of them is a
      // vector.
      if (bPositions && ElementsOf(*pP).size() != n) return false;
      n = ElementsOf(*pP).size();
      if (!bPositions) {
        m_positions.resize(n);
        // With X 5 and three weights the positions are 5, 6, 7.
        for (size_t i = 0; i < n; ++i) m_positions[i] = start + static_cast<double>(i);
      }
    } else {
      // Without a vector on either input there is no length to work with. When X is a vector, a PX
      // of any other type, even a scalar, counts as equal weights of 1.
      if (!bPositions) return false;
      m_weights.assign(n, 1.0);
    }
    int32_t nNorm = 0;
    // NORM falls back to 0 when not given, and only 0 and 1 are accepted.
    if (!ReadInteger(InputValue(3), 0, &nNorm) || (nNorm != 0 && nNorm != 1)) return false;
    m_bNormalised = nNorm == 1;
    for (int32_t o = 1; o <= 4; ++o) SetOutputScalar(*this, o, 0.0);
    SetOutputScalar(*this, 5, static_cast<double>(n));
    return true;
  }

 private:
  std::vector<double> m_positions;  // made when X is not a vector
  std::vector<double> m_weights;    // made when PX is not a vector
  bool m_bNormalised = false;
};

}  // namespace

void RegisterReductionAtoms() {
  RegisterAtom<LengthAtom>();
  RegisterAtom<SumAtom>();
  RegisterAtom<RmsAtom>();
  RegisterAtom<DotAtom>();
  RegisterAtom<RangeAtom>();
  RegisterAtom<StatAtom>();
  RegisterAtom<MixAtom>();
  RegisterAtom<ExStatAtom>();
}
