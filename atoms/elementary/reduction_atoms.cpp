// LENGTH, SUM, RMS, DOT, RANGE, STAT, MIX and EXSTAT: a vector reduced to a
// few numbers per cycle, or two vectors mixed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "atoms/elementary/elementary_atoms.h"
#include "dsp/vec/pairwise_sum.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

constexpr double kFloatMax = std::numeric_limits<float>::max();

constexpr SInputDecl kNumericA[] = {
    {L"A", EInputKind::kNumeric, L"the values: a vector, or a number (a vector of one element)"}};
constexpr InputId kReductionA = InputOf(kNumericA, L"A");

// The base of the reductions of A (a scalar counts as a vector of one
// element): the outputs are scalars, 0 until the first cycle.
template <class Derived>
class ReductionAtom : public AtomOf<Derived, KitAtom> {
 protected:
  bool Setup() override {
    for (int32_t o = 0; o < this->GetOutputCount(); ++o) this->ShapeScalar(OutputId{o});
    return true;
  }
};

class LengthAtom : public ReductionAtom<LengthAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the element count of A when the circuit was prepared"}};
  static constexpr SAtomDescription kDescription{L"LENGTH", kNumericA, kOutputs,
                                                 L"The number of elements of A (1 for a number), as A was prepared."};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    const CShellData* pA = Value(kReductionA);
    ShapeScalar(kOutY, pA ? static_cast<double>(ElementsOf(*pA).size()) : 0.0);
    return true;
  }
  // Y keeps the length A had when the circuit was prepared.
  bool Compute() override { return true; }
};

class SumAtom : public ReductionAtom<SumAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the sum of A's elements"}};
  static constexpr SAtomDescription kDescription{L"SUM", kNumericA, kOutputs, L"The sum of the elements of A."};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");

 protected:
  bool Compute() override {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    WriteScalar(Out(kOutY), vec::PairwiseSum(a.data(), a.size()));
    return true;
  }
};

// Y the root mean square, Z its level in dB; silence gives Z the smallest
// normal float, as stored analyses expect. A frame holding a NaN has no sum
// of squares above 0 and so reads as silence: the log names the first such
// frame of a run. A number A gives its absolute value, NaN for NaN.
class RmsAtom : public ReductionAtom<RmsAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the root mean square of A"},
      {L"Z", L"20 log10 Y in dB; silence gives the smallest float (about 1.2e-38), not a low level"}};
  static constexpr SAtomDescription kDescription{
      L"RMS", kNumericA, kOutputs, L"The root mean square of A's elements and its level in dB.",
      L"A vector A holding a sample that is not a number gives Y 0 and Z its floor value, the smallest float, as "
      L"silence does; the log names the first such frame of a run. A number A gives Y its absolute value: -3 "
      L"gives 3, and a number that is not one gives NaN in Y and Z."};
  static constexpr OutputId kRms = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kLevel = OutputOf(kOutputs, L"Z");

 protected:
  bool Start() override {
    m_nFramesDone = 0;
    m_bNanLogged = false;
    return KitAtom::Start();
  }
  bool Setup() override {
    ReductionAtom::Setup();
    const CShellData* pA = Value(kReductionA);
    if (pA && pA->GetType() == CShellData::TypeScalar) Route(&RmsAtom::OfNumber);
    else Route(&RmsAtom::OfFrame);
    return true;
  }

 private:
  bool OfNumber() { return Write(std::fabs(In(kReductionA).GetScalar())); }
  bool OfFrame() {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    const uint64_t nFrame = m_nFramesDone++;
    double s = 0.0;
    for (double v : a) s += v * v;
    if (std::isnan(s) && !m_bNanLogged) LogNanFrame(a, nFrame);
    return Write(s > 0.0 ? std::sqrt(s / static_cast<double>(a.size())) : 0.0);
  }
  bool Write(double y) {
    WriteScalar(Out(kRms), y);
    WriteScalar(Out(kLevel), y == 0.0 ? std::numeric_limits<float>::min() : 20.0 * std::log10(y));
    return true;
  }
  // Silence in place of a frame's signal hides a broken recording: the first
  // such frame is named with its first NaN, both counted from 0.
  void LogNanFrame(std::span<const double> a, uint64_t nFrame) {
    m_bNanLogged = true;
    if (!GetOwner()) return;
    const auto nSample = std::ranges::find_if(a, [](double v) { return std::isnan(v); }) - a.begin();
    GetOwner()->WriteLog(L"atom RMS, A is not a number at frame " + std::to_wstring(nFrame) + L", A[" +
                         std::to_wstring(nSample) + L"] (counted from 0): the frame read as silence, Y 0");
  }

  uint64_t m_nFramesDone = 0;  // frames of this run so far
  bool m_bNanLogged = false;   // the first frame holding a NaN is named
};

// A and B both scalars or vectors of one length.
class DotAtom : public ReductionAtom<DotAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumeric, L"the first values: a number or a vector"},
      {L"B", EInputKind::kNumeric, L"the second values, of A's kind and length"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the sum of the products of A's and B's elements"}};
  static constexpr SAtomDescription kDescription{L"DOT", kInputs, kOutputs, L"The dot product of A and B."};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kB = InputOf(kInputs, L"B");

 protected:
  bool Setup() override {
    ShapeScalar(kOutY);
    const CShellData* pA = Value(kReductionA);
    const CShellData* pB = Value(kB);
    if (IsEmptyValue(pA) || IsEmptyValue(pB)) return Refuse(L"{} missing", IsEmptyValue(pA) ? kReductionA : kB);
    if (pA->GetType() != pB->GetType()) return Refuse(L"{} is not of {}'s kind", kB, kReductionA);
    if (pA->GetRows() != pB->GetRows()) return Refuse(L"{} differs from {} in length", kB, kReductionA);
    return true;
  }
  bool Compute() override {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    const std::span<const double> b = ElementsOf(In(kB));
    double dot = 0.0;
    for (size_t i = 0, n = std::min(a.size(), b.size()); i < n; ++i) dot += a[i] * b[i];
    WriteScalar(Out(kOutY), dot);
    return true;
  }
};

class RangeAtom : public ReductionAtom<RangeAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {
      {L"MIN", L"the smallest element of A"},
      {L"MAX", L"the largest element of A"}};
  static constexpr SAtomDescription kDescription{L"RANGE", kNumericA, kOutputs,
                                                 L"The smallest and the largest element of A."};
  static constexpr OutputId kMin = OutputOf(kOutputs, L"MIN");
  static constexpr OutputId kMax = OutputOf(kOutputs, L"MAX");

 protected:
  bool Compute() override {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    double lo = a.empty() ? 0.0 : a[0];
    double hi = lo;
    for (double v : a) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    WriteScalar(Out(kMin), lo);
    WriteScalar(Out(kMax), hi);
    return true;
  }
};

// MY the mean, SIGMA the sample standard deviation (0 below two elements).
class StatAtom : public ReductionAtom<StatAtom> {
 public:
  static constexpr SOutputDecl kOutputs[] = {
      {L"MY", L"the mean of A's elements"},
      {L"SIGMA", L"the sample standard deviation of A's elements (divided by n - 1); 0 below two elements"}};
  static constexpr SAtomDescription kDescription{L"STAT", kNumericA, kOutputs,
                                                 L"The mean and the standard deviation of A's elements."};
  static constexpr OutputId kMean = OutputOf(kOutputs, L"MY");
  static constexpr OutputId kSigma = OutputOf(kOutputs, L"SIGMA");

 protected:
  bool Compute() override {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    const auto n = static_cast<double>(a.size());
    const double mean = a.empty() ? 0.0 : vec::PairwiseSum(a.data(), a.size()) / n;
    // Deviations from the mean: no cancellation for signals far from 0.
    const double* x = a.data();
    const double squares =
        vec::PairwiseSum<double>(a.size(), [x, mean](size_t i) { return (x[i] - mean) * (x[i] - mean); });
    WriteScalar(Out(kMean), mean);
    WriteScalar(Out(kSigma), a.size() >= 2 && squares > 0.0 ? std::sqrt(squares / (n - 1.0)) : 0.0);
    return true;
  }
};

// Y = KA * A + KB * B: A and B both scalars or vectors of one length.
class MixAtom : public AtomOf<MixAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kNumeric, L"the first signal: a number or a vector"},
      {L"KA", EInputKind::kNumber, L"the factor of A, read every cycle"},
      {L"B", EInputKind::kNumeric, L"the second signal, of A's kind and length"},
      {L"KB", EInputKind::kNumber, L"the factor of B, read every cycle"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"KA * A + KB * B, of A's shape"}};
  static constexpr SAtomDescription kDescription{L"MIX", kInputs, kOutputs, L"The weighted sum KA * A + KB * B."};
  static constexpr OutputId kOutY = OutputOf(kOutputs, L"Y");
  static constexpr InputId kKa = InputOf(kInputs, L"KA");
  static constexpr InputId kB = InputOf(kInputs, L"B");
  static constexpr InputId kKb = InputOf(kInputs, L"KB");

 protected:
  bool Setup() override {
    const CShellData* pA = Value(kReductionA);
    if (IsEmptyValue(pA)) return Refuse(L"{} missing", kReductionA);
    if (pA->GetType() == CShellData::TypeVector) ShapeVector(kOutY, pA->GetRows());
    else ShapeScalar(kOutY);
    const CShellData* pB = Value(kB);
    if (IsEmptyValue(pB)) return Refuse(L"{} missing", kB);
    if (pA->GetType() != pB->GetType()) return Refuse(L"{} is not of {}'s kind", kB, kReductionA);
    if (pA->GetRows() != pB->GetRows()) return Refuse(L"{} differs from {} in length", kB, kReductionA);
    // The factors are operands, read each cycle: a vector is no factor.
    for (InputId id : {kKa, kKb})
      if (const CShellData* pK = Value(id); pK && pK->GetType() == CShellData::TypeVector)
        return Refuse(L"{} is no number", id);
    return true;
  }
  bool Compute() override {
    const std::span<const double> a = ElementsOf(In(kReductionA));
    const std::span<const double> b = ElementsOf(In(kB));
    const double ka = In(kKa).GetScalar();
    const double kb = In(kKb).GetScalar();
    const std::span<double> y = ElementsOf(Out(kOutY));
    for (size_t i = 0, n = std::min({a.size(), b.size(), y.size()}); i < n; ++i) y[i] = ka * a[i] + kb * b[i];
    return true;
  }
};

// Weighted moments of the positions X with the weights PX: M1 the mean, M2
// the deviation, M3 and M4 the third and fourth central moments; NORM 1
// gives the coefficient of variation, skewness and kurtosis instead. An
// empty or scalar X means positions counted from 0 or from that scalar; a
// missing PX means equal weights.
class ExStatAtom : public AtomOf<ExStatAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, 0.0,
       L"the positions: a vector, or the first of the positions 0, 1, 2, ... (a number; empty: 0)"},
      // PX that is no vector means equal weights, when X is a vector.
      SInputDecl{L"PX", EInputKind::kVector, kByAtom,
                 L"the weight of each position; not given: every position weighs 1 (X must be a vector then)"}
          .ReadsUnreadableAs(kNotGiven),
      {L"NORM", EInputKind::kInteger, 0.0, 0.0, 1.0,
       L"1: M2, M3 and M4 become the coefficient of variation, the skewness and the kurtosis"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"M1", L"the weighted mean of the positions"},
      {L"M2", L"the weighted standard deviation (NORM 1: divided by M1)"},
      {L"M3", L"the third central moment (NORM 1: the skewness)"},
      {L"M4", L"the fourth central moment (NORM 1: the kurtosis)"},
      {L"N", L"the number of positions"}};
  static constexpr SAtomDescription kDescription{L"EXSTAT", kInputs, kOutputs,
                                                 L"The weighted moments of the positions X with the weights PX."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kPx = InputOf(kInputs, L"PX");
  static constexpr InputId kNorm = InputOf(kInputs, L"NORM");
  static constexpr OutputId kMoments[] = {OutputOf(kOutputs, L"M1"), OutputOf(kOutputs, L"M2"),
                                          OutputOf(kOutputs, L"M3"), OutputOf(kOutputs, L"M4")};
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");

 protected:
  bool Setup() override {
    m_positions.clear();
    m_weights.clear();
    const CShellData* pX = Value(kX);
    const CShellData* pP = Value(kPx);
    size_t n = 0;
    const bool bPositions = pX && pX->GetType() == CShellData::TypeVector;
    if (bPositions) n = ElementsOf(*pX).size();
    const double start = IsGiven(kX) && !bPositions
                             ? static_cast<float>(std::clamp(pX->GetScalar(), -kFloatMax, kFloatMax))
                             : 0.0;
    if (pP && pP->GetType() == CShellData::TypeVector) {
      if (bPositions && ElementsOf(*pP).size() != n) return Refuse(L"{} differs from {} in length", kPx, kX);
      n = ElementsOf(*pP).size();
      if (!bPositions) {
        m_positions.resize(n);
        for (size_t i = 0; i < n; ++i) m_positions[i] = start + static_cast<double>(i);
      }
    } else {
      if (!bPositions) return Refuse(L"neither {} nor {} is a vector", kX, kPx);
      m_weights.assign(n, 1.0);
    }
    m_bNormalised = Integer(kNorm) == 1;
    for (OutputId o : kMoments) ShapeScalar(o);
    ShapeScalar(kN, static_cast<double>(n));
    return true;
  }
  bool Compute() override {
    const std::span<const double> x = m_positions.empty() ? ElementsOf(In(kX)) : std::span<const double>(m_positions);
    const std::span<const double> p = m_weights.empty() ? ElementsOf(In(kPx)) : std::span<const double>(m_weights);
    const size_t n = std::min(x.size(), p.size());
    const double* px = x.data();
    const double* pp = p.data();
    const double w = vec::PairwiseSum(pp, n);
    const double m1 = vec::PairwiseSum<double>(n, [px, pp](size_t i) { return px[i] * pp[i]; }) / w;
    // The central moments from the mean so made, in one kernel each.
    const auto moment = [px, pp, n, m1](int power) {
      return vec::PairwiseSum<double>(n, [px, pp, m1, power](size_t i) {
        const double d = px[i] - m1;
        const double d2 = d * d;
        return (power == 2 ? d2 : power == 3 ? d2 * d : d2 * d2) * pp[i];
      });
    };
    const double s2 = moment(2), s3 = moment(3), s4 = moment(4);
    double m2 = std::sqrt(s2 / w);
    double m3 = s3 / w;
    double m4 = s4 / w;
    if (m_bNormalised) {
      m3 /= m2 * m2 * m2;
      m4 /= m2 * m2 * m2 * m2;
      m2 /= m1;
    }
    WriteScalar(Out(kMoments[0]), m1);
    WriteScalar(Out(kMoments[1]), m2);
    WriteScalar(Out(kMoments[2]), m3);
    WriteScalar(Out(kMoments[3]), m4);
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
