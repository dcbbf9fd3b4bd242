// PEAKS: the local maxima of a curve (a spectrum, as a rule) within an x
// range and above a threshold, with a minimum width of descent on both
// sides, ordered by position or height and refined by a parabola.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "atoms/spectral/spectral_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Preparation fixes the length of Y, the widths, the x range, the order and an axis made from a
// spacing; these hold until the next preparation. Each cycle reads the curve, the threshold and a
// vector axis anew, collects candidate indices in m_found in ascending x, sorts them if asked,
// cuts them to M and refines only those left.
class PeaksAtom : public AtomOf<PeaksAtom, KitAtom> {
 public:
  static constexpr const wchar_t* kOrders[] = {L"X", L"Y"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kNumeric, 1.0,
       L"the ascending x axis of the curve (a vector as long as Y), or its spacing (a number above 0: 0, X, 2 X, "
       L"...)"},
      {L"Y", EInputKind::kVector, L"the curve, as a rule a spectrum; 3 or more values"},
      // A threshold curve or level, read each cycle; none when not given.
      {L"TH", EInputKind::kNumeric, kByAtom,
       L"threshold a peak must exceed: a curve as long as Y or a level; not given: none"},
      // The axis from its W-th value to its W-th last when not given.
      {L"XMIN", EInputKind::kNumber, kByAtom, L"lowest x searched; not given: the W-th value of the axis"},
      {L"XMAX", EInputKind::kNumber, kByAtom, L"highest x searched; not given: the W-th value from the end"},
      {L"M", EInputKind::kInteger, 10.0, 1.0, 1 << 24, L"most peaks given"},
      {L"W", EInputKind::kInteger, 1.0, 1.0,
       L"the curve must not rise again within W samples on either side of a peak; up to half of Y's length"},
      {L"I", EInputKind::kInteger, 1.0, 0.0,
       L"distance in samples of the outer points of the parabola that refines each peak, up to W; 0: none"},
      {L"SORT", EInputKind::kWord, 0.0, 0.0, 0.0, kOrders,
       L"order of the peaks: X by position, Y by height (highest first, which keeps the M highest)"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"X", L"positions of the peaks, 0 beyond the ones found"},
      {L"Y", L"values of the peaks, 0 beyond the ones found"},
      {L"IX", L"sample indices of the peaks in Y"},
      {L"M", L"number of peaks found, at most the M given"}};
  static constexpr SAtomDescription kDescription{
      L"PEAKS", kInputs, kOutputs, L"the local maxima of a curve within an x range and above a threshold, refined "
      L"by a parabola"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kY = InputOf(kInputs, L"Y");
  static constexpr InputId kTh = InputOf(kInputs, L"TH");
  static constexpr InputId kXMin = InputOf(kInputs, L"XMIN");
  static constexpr InputId kXMax = InputOf(kInputs, L"XMAX");
  static constexpr InputId kM = InputOf(kInputs, L"M");
  static constexpr InputId kW = InputOf(kInputs, L"W");
  static constexpr InputId kI = InputOf(kInputs, L"I");
  static constexpr InputId kSort = InputOf(kInputs, L"SORT");
  static constexpr OutputId kXOut = OutputOf(kOutputs, L"X");
  static constexpr OutputId kYOut = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kIxOut = OutputOf(kOutputs, L"IX");
  static constexpr OutputId kMOut = OutputOf(kOutputs, L"M");

 protected:
  bool Setup() override {
    const CShellData* pY = Value(kY);
    if (IsEmptyValue(pY)) return Refuse(L"{} missing", kY);
    m_n = pY->GetRows();
    if (m_n < 3) return Refuse(L"{} has fewer than 3 values", kY);
    const int32_t nPeaks = Integer(kM);
    if (!ShapeOutputs(nPeaks)) return false;
    if (!SetupAxis() || !SetupThreshold()) return false;
    m_nW = Integer(kW);
    // This check comes before the axis is indexed below and keeps W and n - W - 1 inside it. With
    // n = 8 and W = 4 the scan runs from 4 to below 4 and finds nothing.
    if (m_nW > m_n / 2) return Refuse(L"{} out of range 1 to {}", kW, m_n / 2);
    m_nI = Integer(kI);
    if (m_nI > m_nW) return Refuse(L"{} out of range 0 to {}", kI, kW);
    // Entry 1 of kOrders is Y, so the order of that array matters here.
    m_bByHeight = Word(kSort) == 1;
    const std::span<const double> x = Axis();
    if (!x.empty()) {
      m_xmin = NumberOr(kXMin, x[static_cast<size_t>(m_nW)]);
      m_xmax = NumberOr(kXMax, x[static_cast<size_t>(m_n - m_nW - 1)]);
    }
    // One slot per sample is more than a scan can fill, so Compute stores indices without a bounds
    // check or an allocation.
    m_found.assign(static_cast<size_t>(m_n), 0);
    return true;
  }

  bool Compute() override {
    const size_t n = static_cast<size_t>(m_n);
    // A spacing has no length to compare; its axis was built at preparation, and a later change of
    // the number has no effect.
    if (!KeepsLength(kY, n) || (!m_bSpacing && !KeepsLength(kX, n))) return false;
    // The kind of threshold is looked up each cycle, and a curve must match Y in length because it
    // is indexed by the same k.
    const bool bCurve = In(kTh).GetType() == CShellData::TypeVector;
    if (bCurve && !KeepsLength(kTh, n)) return false;
    const std::span<const double> th = ElementsOf(In(kTh));
    // With no threshold the level is so low that ordinary curve values exceed it.
    const double level = IsEmptyValue(&In(kTh)) ? -1e20 : (th.empty() ? 0.0 : th[0]);
    const std::span<const double> x = Axis();
    const std::span<const double> y = ElementsOf(In(kY));
    size_t nFound = 0;
    // Staying W samples from both ends keeps every neighbour read below, and the outer points in
    // Refine, inside the curve.
    for (int32_t k = m_nW; k < m_n - m_nW; ++k) {
      if (x[k] < m_xmin) continue;
      // Stopping here relies on the axis ascending. Both ends of the range are included.
      if (x[k] > m_xmax) break;
      // Written as a negated comparison so that a NaN in the curve or the threshold rejects the
      // sample; a value equal to the threshold is rejected too.
      if (!(y[k] > (bCurve ? th[k] : level))) continue;
      if (!(y[k - 1] < y[k] && y[k + 1] < y[k])) continue;
      bool bFalls = true;
      // The direct neighbours must be strictly lower, but further out level stretches pass and
      // only a rise rejects. With W = 3, the values 1 1 2 5 4 4 3 have a peak at 5; W = 1 skips
      // this loop.
      for (int32_t j = 1; j < m_nW && bFalls; ++j) bFalls = !(y[k - j - 1] > y[k - j]) && !(y[k + j + 1] > y[k + j]);
      if (bFalls) m_found[nFound++] = k;
    }
    // Sorting comes before the cut to M, so the highest peaks survive; without it the first M by
    // position do. Heights 3, 5, 4 become 5, 3, 4 and then 5, 4, 3. Peaks of equal height may lose
    // their order by position.
    if (m_bByHeight)
      for (size_t i = 0; i < nFound; ++i)
        for (size_t j = i + 1; j < nFound; ++j)
          if (y[m_found[j]] > y[m_found[i]]) std::swap(m_found[i], m_found[j]);
    const std::span<double> xOut = ElementsOf(Out(kXOut));
    const std::span<double> yOut = ElementsOf(Out(kYOut));
    const std::span<double> ixOut = ElementsOf(Out(kIxOut));
    nFound = std::min(nFound, xOut.size());
    for (size_t i = 0; i < xOut.size(); ++i) {
      if (i >= nFound) {
        xOut[i] = yOut[i] = ixOut[i] = 0.0;
        continue;
      }
      const int32_t k = m_found[i];
      Refine(x, y, k, &xOut[i], &yOut[i]);
      // The index stays that of the sample, not of the refined position. As W is at least 1, no
      // peak has index 0, so a 0 in IX marks an unused slot.
      ixOut[i] = k;
    }
    WriteScalar(Out(kMOut), static_cast<double>(nFound));
    return true;
  }

 private:
  // The vectors have room for M peaks however many a cycle finds, and Compute takes its cut from
  // their length.
  bool ShapeOutputs(int32_t nPeaks) {
    if (ShapeVector(kXOut, nPeaks).empty() || ShapeVector(kYOut, nPeaks).empty() || ShapeVector(kIxOut, nPeaks).empty())
      return Fail(L"outputs cannot be made");
    ShapeScalar(kMOut);
    return true;
  }

  // X a spacing (or nothing) makes the axis 0, dx, 2 dx, ... here, with dx
  // in single precision; a vector is the axis itself.
  bool SetupAxis() {
    const CShellData* pX = Value(kX);
    m_bSpacing = IsEmptyValue(pX) || pX->GetType() == CShellData::TypeScalar;
    m_axis.clear();
    if (!m_bSpacing) {
      if (pX->GetType() != CShellData::TypeVector || pX->GetRows() != m_n)
        return Refuse(L"{} is no vector of {}'s length", kX, kY);
      return true;
    }
    double dx = 1.0;
    if (!ReadNumber(pX, 1.0, &dx) || !(dx > 0.0)) return Refuse(L"{} is no spacing above 0", kX);
    // A spacing of 0.1 becomes about 0.1000000015, which puts sample 10 at about 1.000000015.
    // Multiplying by the index keeps rounding errors from adding up along the axis.
    const auto step = static_cast<double>(static_cast<float>(dx));
    m_axis.resize(static_cast<size_t>(m_n));
    for (size_t i = 0; i < m_axis.size(); ++i) m_axis[i] = static_cast<double>(i) * step;
    return true;
  }

  bool SetupThreshold() {
    const CShellData* pTh = Value(kTh);
    if (IsEmptyValue(pTh) || pTh->GetType() == CShellData::TypeScalar) return true;
    if (pTh->GetType() == CShellData::TypeVector && pTh->GetRows() == m_n) return true;
    return Refuse(L"{} is no number nor vector of {}'s length", kTh, kY);
  }

  // The axis at preparation or in the open step.
  std::span<const double> Axis() {
    if (m_bSpacing) return m_axis;
    // While running, X is read from the current cycle; before that, Setup needs the value known at
    // preparation for the default range.
    if (GetState() >= kRunning) return ElementsOf(In(kX));
    const CShellData* pX = Value(kX);
    return pX ? ElementsOf(*pX) : std::span<const double>();
  }

  // The vertex of the parabola through the samples k - I, k and k + I (the
  // sample itself when I is 0).
  void Refine(std::span<const double> x, std::span<const double> y, int32_t k, double* pX, double* pY) const {
    if (m_nI == 0) {
      *pX = x[k];
      *pY = y[k];
      return;
    }
    const double a = x[k - m_nI] - x[k];
    const double b = x[k + m_nI] - x[k];
    const double ya = y[k - m_nI] - y[k];
    const double yb = y[k + m_nI] - y[k];
    // With the peak as origin the parabola is slope t + curvature t². Both outer values lie below
    // the peak, so on an ascending axis the curvature is negative and the vertex falls between the
    // outer points. Values 1, 4, 3 at spacing 1 give curvature -2, slope 1 and t = 0.25: the peak
    // moves a quarter sample right and rises to 4.125.
    const double curvature = (ya * b - yb * a) / (a * b * (a - b));
    const double slope = (ya - curvature * a * a) / a;
    const double t = -slope / (2.0 * curvature);
    *pX = x[k] + t;
    *pY = y[k] + slope * t + curvature * t * t;
  }

  int32_t m_n = 0;
  int32_t m_nW = 1;
  int32_t m_nI = 1;
  bool m_bByHeight = false;
  bool m_bSpacing = true;
  double m_xmin = 0.0;
  double m_xmax = 0.0;
  std::vector<double> m_axis;     // the axis made from a spacing
  std::vector<int32_t> m_found;  // indices of the accepted peaks
};

}  // namespace

void RegisterPeaksAtom() { RegisterAtom<PeaksAtom>(); }
