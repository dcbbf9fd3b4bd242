// AVR, ZEROCROSS and DELAY: values across cycles (averages, running
// extremes, the previous value) and zero crossings along a frame.

#include <algorithm>
#include <cmath>
#include <vector>

#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "atoms/elementary/elementary_atoms.h"
#include "dsp/numeric/window_sum.h"
#include "spu/output_write.h"

namespace {

// Y the average of X over the cycles since the start (or the last T
// cycles), its exponential average, or its running minimum or maximum; N the
// cycles averaged. RS restarts the average at every start of a run.
class AvrAtom : public AtomOf<AvrAtom, KitAtom> {
 public:
  // The order must match enum Type, because the position of the chosen word is stored in m_nType
  // and compared with those constants.
  static constexpr const wchar_t* kTypes[] = {L"Linear", L"Exponential", L"Minimum", L"Maximum"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, L"the values averaged: a number or a vector"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"the average: Linear (mean), Exponential, or the running Minimum or Maximum"},
      // Linear: the cycles averaged (0 all); Exponential: the
      // factor, a number read each cycle.
      {L"T", EInputKind::kAny,
       L"Linear: the cycles averaged (0 or empty: all since the start); Exponential: the factor, 0 to 1"},
      {L"RS", EInputKind::kSwitch, 0.0, L"yes: each start of a run restarts the average"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the average, of X's shape"},
      {L"N", L"the cycles averaged since the (re)start"}};
  static constexpr SAtomDescription kDescription{
      L"AVR", kInputs, kOutputs, L"The average of X over cycles: mean, moving mean, exponential, minimum or maximum.",
      L"Exponential: Y = s Y + (1 - s) X with s the square root of the factor T, not T itself: T = 0.25 over 0 then 1 "
      L"gives 0 then 0.5. T empty takes 0.5; the first cycle, and a factor not strictly between 0 and 1, give Y = X. "
      L"Linear with T cycles divides by T from the first cycle on, the cycles before the T-th counting as zeros: "
      L"T = 3 over 3, 3, 3, 3 gives 1, 2, 3, 3."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kT = InputOf(kInputs, L"T");
  static constexpr InputId kRs = InputOf(kInputs, L"RS");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kN = OutputOf(kOutputs, L"N");
  enum Type : int32_t { kLinear, kExponential, kMinimum, kMaximum };

  // Only the counter is reset here; Compute takes a count of 0 as the first cycle and then
  // reinitialises Y, the ring and the sums itself. Without RS the average carries on over a stop
  // and a new start, as otherwise only Setup resets the counter.
  bool Start() override {
    if (!AtomBase::Start()) return false;
    bool bRestart = false;
    if (ReadSwitch(Value(kRs), &bRestart) && bRestart) m_nFrames = 0;
    return true;
  }

 protected:
  // Y is state as well as result: apart from the moving mean, each type reads the previous average
  // or extreme back from the output. The output must therefore keep its contents between cycles,
  // and m_nFrames must still hold the number of earlier cycles until the end.
  bool Compute() override {
    const std::span<const double> x = ElementsOf(In(kX));
    const std::span<double> yAll = ElementsOf(Out(kY));
    // Limited to the shorter of the two, so that the loops stay within both input and output.
    const std::span<double> y = yAll.first(std::min(x.size(), yAll.size()));
    const auto c = static_cast<double>(m_nFrames);
    switch (m_nType) {
      case kLinear:
        // Y must be cleared too: the running mean multiplies it by a weight of 0 in the first
        // cycle, and an old NaN or infinity times 0 would give NaN.
        if (m_nFrames == 0) {
          std::fill(yAll.begin(), yAll.end(), 0.0);
          std::fill(m_ring.begin(), m_ring.end(), 0.0);
          std::fill(m_sums.begin(), m_sums.end(), CWindowSum());
        }
        if (m_nT > 0) {
          // The ring is reused row by row, so the current input replaces the one from T cycles
          // ago. With T = 3 and 2 elements, the fourth cycle (m_nFrames 3) is back at slot 0 and
          // the fifth at slot 2.
          const size_t slot = static_cast<size_t>(m_nFrames % m_nT) * m_nElements;
          for (size_t i = 0; i < y.size(); ++i) {
            CWindowSum& sum = m_sums[i];
            // The value leaving the window must be taken out of the sum before its place in the
            // ring is overwritten. If Remove returns true, the sum is not continued but built
            // again from the ring, which by then already holds the new x[i].
            const bool bStale = sum.Remove(m_ring[slot + i]);
            m_ring[slot + i] = x[i];
            if (bStale) {
              sum.Clear();
              // Steps down one column of the ring: element i of each of the T rows.
              for (size_t k = i; k < m_ring.size(); k += m_nElements) sum.Add(m_ring[k]);
            } else {
              sum.Add(x[i]);
            }
            y[i] = sum.Sum() / static_cast<double>(m_nT);
          }
        } else {
          // The weight c / (c + 1) first: y * c overflows for a finite mean
          // near the largest double, and y + (x - y) / (c + 1) turns +Inf to NaN.
          const double kept = c / (c + 1.0);
          // For 1, 2, 3 the third cycle has c = 2 and an old mean of 1.5: 1.5 * 2/3 + 3/3 = 2.
          for (size_t i = 0; i < y.size(); ++i) y[i] = y[i] * kept + x[i] / (c + 1.0);
        }
        break;
      case kExponential: {
        // T may change from cycle to cycle. When it isn't a scalar, the last factor stays in use,
        // which is 0.5 from Setup if T has been empty throughout.
        if (In(kT).GetType() == CShellData::TypeScalar) m_factor = In(kT).GetScalar();
        // The negated test also catches a NaN factor, which then gives Y = X like other factors
        // out of range.
        if (m_nFrames == 0 || !(m_factor > 0.0 && m_factor < 1.0)) {
          std::copy_n(x.begin(), y.size(), y.begin());
        } else {
          // With the root as the weight, an input's share shrinks by the factor T over two cycles,
          // since s * s = T. The weights s and 1 - s add up to 1, so a constant input stays
          // unchanged.
          const double s = std::sqrt(m_factor);
          for (size_t i = 0; i < y.size(); ++i) y[i] = s * y[i] + (1.0 - s) * x[i];
        }
        break;
      }
      case kMinimum:
      case kMaximum:
        // The first cycle copies X, so that extremes from before a restart don't count. After that
        // a NaN in X is passed over, because the comparison with it is false, but a NaN from the
        // first cycle stays in Y for the same reason.
        if (m_nFrames == 0) std::copy_n(x.begin(), y.size(), y.begin());
        else if (m_nType == kMinimum)
          for (size_t i = 0; i < y.size(); ++i) y[i] = std::min(y[i], x[i]);
        else
          for (size_t i = 0; i < y.size(); ++i) y[i] = std::max(y[i], x[i]);
        break;
    }
    // Counted only after use, so that the first cycle sees 0 above and N still reports 1.
    ++m_nFrames;
    WriteScalar(Out(kN), static_cast<double>(m_nFrames));
    return true;
  }

  // Fixes the type, the window length and the ring size for the run; of the parameters read here,
  // only the exponential factor is read again in Compute.
  bool Setup() override {
    bool bVector = false;
    if (!ShapeElementWise(kY, {kX}, &bVector)) return false;
    ShapeScalar(kN);
    // This is the row length of the ring, so Compute's slots depend on it matching the size used
    // in the assign below.
    m_nElements = ElementsOf(*Value(kX)).size();
    m_nType = Word(kTyp);
    m_nT = 0;
    m_ring.clear();
    const CShellData* pT = Value(kT);
    if (m_nType == kLinear) {
      // An empty T falls back to 0, the mean over all cycles. For Minimum and Maximum T isn't
      // looked at.
      if (!ReadInteger(pT, 0, &m_nT) || m_nT < 0) return Refuse(L"{} is no count of cycles", kT);
      // The ring holds T inputs: bounded as every size an atom reads is.
      if (static_cast<double>(m_nT) * static_cast<double>(m_nElements) > 1 << 24)
        return Refuse(L"{} inputs of {} take more than 16777216 values", kT, kX);
      m_ring.assign(static_cast<size_t>(m_nT) * m_nElements, 0.0);
      // With T = 0 there are no sums, and Compute takes the branch that never indexes them.
      m_sums.assign(m_nT > 0 ? m_nElements : 0, CWindowSum());
    } else if (m_nType == kExponential) {
      m_factor = 0.5;
      // Only the type is checked here; a number out of range is accepted and makes Compute copy X.
      if (!IsEmptyValue(pT) && pT->GetType() != CShellData::TypeScalar) return Refuse(L"{} is no number", kT);
    }
    m_nFrames = 0;
    return true;
  }

 private:
  int32_t m_nType = kLinear;
  int32_t m_nT = 0;  // cycles of the moving average; 0 averages all
  double m_factor = 0.5;
  // Cycles since the last preparation or restart; 0 tells Compute to initialise its state.
  int64_t m_nFrames = 0;
  size_t m_nElements = 0;
  std::vector<double> m_ring;  // the last T inputs, T rows of n
  std::vector<CWindowSum> m_sums;  // each element's sum over the ring
};

// Y the crossings of a frame through 0 as a density (per second, at the
// rate SR), a frequency, a period or a count. A crossing counts only after
// the signal reached XMIN on the side it leaves.
class ZeroCrossAtom : public AtomOf<ZeroCrossAtom, KitAtom> {
 public:
  // The position of the word selects the case in Compute: 0, 1 and 2 have their own formulas, and
  // Count takes the default.
  static constexpr const wchar_t* kTypes[] = {L"Density", L"Frequency", L"Periode", L"Count"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the frame of samples"},
      {L"SR", EInputKind::kNumber, 1.0, L"the sampling rate in Hz, above 0 (the default 1 counts per sample)"},
      {L"XMIN", EInputKind::kNumber, 0.0, 0.0,
       L"the level the signal must reach on one side before a crossing to the other side counts"},
      {L"TYPE", EInputKind::kWord, 0.0, 0.0, 0.0, kTypes,
       L"what Y is: crossings per second (Density), a Frequency (half of it), a Periode (s), or a Count"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the crossings of the frame as TYPE says; 0 without any"}};
  static constexpr SAtomDescription kDescription{
      L"ZEROCROSS", kInputs, kOutputs,
      L"The zero crossings of a frame: their density, frequency, period or count.",
      L"With XMIN 0 a sample of 0 counts as positive, so that a signal that touches 0 crosses: -1, 0, -1 counts 1 "
      L"crossing; with XMIN 3.052e-05 (one step of 16 bits) 0. Give XMIN of at least one step of the signal to count "
      L"changes of sign only."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kMin = InputOf(kInputs, L"XMIN");
  static constexpr InputId kType = InputOf(kInputs, L"TYPE");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  // All crossing state is local, so each frame starts with neither side armed and a crossing
  // between two frames isn't counted. A NaN sample fails each comparison and neither arms a side
  // nor crosses.
  bool Compute() override {
    const std::span<const double> x = ElementsOf(In(kX));
    int64_t nCount = 0;
    int64_t nFirst = -1;
    int64_t nLast = -1;
    bool bArmedPositive = false;
    bool bArmedNegative = false;
    for (size_t i = 0; i < x.size(); ++i) {
      const double v = x[i];
      bool bCrossed = false;
      // A crossing uses up the armed side, which must reach the level again before it can count
      // anew. For 1, -0.2, 1 with XMIN 0.5, the first sample arms the positive side and -0.2
      // crosses, but -0.2 doesn't arm the negative side, so the last sample adds nothing and the
      // count is 1.
      if (bArmedPositive && v < 0.0) {
        bCrossed = true;
        bArmedPositive = false;
      } else if (bArmedNegative && v > 0.0) {
        bCrossed = true;
        bArmedNegative = false;
      }
      if (bCrossed) {
        ++nCount;
        if (nFirst < 0) nFirst = static_cast<int64_t>(i);
        nLast = static_cast<int64_t>(i);
      }
      if (v >= m_xmin) bArmedPositive = true;
      else if (v <= -m_xmin) bArmedNegative = true;
    }
    const double c = static_cast<double>(nCount);
    // The rate is measured between the first and last crossing rather than over the whole frame.
    // For 1, -1, 1, -1 the crossings are at 1, 2 and 3, giving (3 - 1) / (3 - 1 + 1) = 2/3 per
    // sample. It takes two crossings to span a distance, so fewer give 0.
    const double r = nCount > 1 ? (c - 1.0) / static_cast<double>(nLast - nFirst + 1) : 0.0;
    double result = c;
    switch (m_nType) {
      case 0:
        // A single crossing has no span, so the density falls back to the count over the frame
        // length: one crossing in 3 samples at 8000 Hz gives 2666.7.
        result = nCount > 1 ? r * m_rate : (x.empty() ? 0.0 : c / static_cast<double>(x.size()) * m_rate);
        break;
      case 1:
        result = nCount > 1 ? r * m_rate * 0.5 : 0.0;
        break;
      case 2:
        // A period holds two crossings, so this is the inverse of the Frequency result. The check
        // on nCount also keeps r = 0 out of the divisor.
        result = nCount > 1 ? 2.0 / (r * m_rate) : 0.0;
        break;
      default:
        break;
    }
    WriteScalar(Out(kY), result);
    return true;
  }

  bool Setup() override {
    ShapeScalar(kY);
    m_rate = Number(kRate);
    // Written as a negation so that a NaN rate is refused too.
    if (!(m_rate > 0.0)) return Refuse(L"{} is no rate above 0", kRate);
    m_xmin = Number(kMin);
    m_nType = Word(kType);
    return true;
  }

 private:
  double m_rate = 1.0;
  double m_xmin = 0.0;
  int32_t m_nType = 0;
};

// Copies src into dst, in place when both have the same numeric shape.
void CopyValue(CShellData& dst, const CShellData& src) {
  // A null pointer from either side rules out the in-place copy.
  const CNumMatrix* pSrc = src.GetNumMatrix();
  CNumMatrix* pDst = dst.GetNumMatrix();
  if (pSrc && pDst && src.GetType() == dst.GetType() && pSrc->GetRows() == pDst->GetRows() &&
      pSrc->GetColumns() == pDst->GetColumns()) {
    // Goes column by column, so that it relies only on the values within a column being
    // contiguous.
    for (int c = 0; c < pSrc->GetColumns(); ++c)
      std::copy_n(pSrc->GetColumnPtr(c), pSrc->GetRows(), pDst->GetColumnPtr(c));
    return;
  }
  if (const std::wstring* pText = src.GetString(); pText && dst.GetType() == CShellData::TypeString) {
    WriteText(dst, *pText);
    return;
  }
  // Reached when the type or shape differs, or for values that are neither numeric nor text; here
  // dst takes over the type of src.
  dst.Assign(&src);
}

// Y is the value X had in the previous cycle (at first: at preparation).
class DelayAtom : public AtomOf<DelayAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kAny, L"any value"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"X of the previous cycle (in the first cycle: X at preparation)"}};
  static constexpr SAtomDescription kDescription{L"DELAY", kInputs, kOutputs, L"The value X had one cycle before."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  // Puts X into both m_previous and Y, so that Y can be read before the first cycle and that cycle
  // has a value to give out.
  bool Setup() override {
    const CShellData* pX = Value(kX);
    m_previous.Assign(pX);
    // OutputAt is called with the index plus one. If Lock yields null, Y is left alone and
    // preparation still succeeds, since the first Compute writes Y from m_previous.
    if (CSPOut* pY = OutputAt(kY.m_nIndex + 1)->Lock()) {
      pY->GetValue().Assign(pX);
      pY->Unlock(false);
    }
    return true;
  }
  bool Compute() override {
    // Y must be written before m_previous is replaced; the other way round Y would be the current
    // X. With 5 at preparation and then 1, 2, 3, Y is 5, 1, 2.
    CopyValue(Out(kY), m_previous);
    CopyValue(m_previous, In(kX));
    return true;
  }

 private:
  // Kept as a full value between cycles, so that an X of unchanged shape can be copied into it in
  // place.
  CShellData m_previous;
};

}  // namespace

// The classes are in an unnamed namespace, so other files can reach them only through this
// registration.
void RegisterAveragingAtoms() {
  RegisterAtom<AvrAtom>();
  RegisterAtom<ZeroCrossAtom>();
  RegisterAtom<DelayAtom>();
}
