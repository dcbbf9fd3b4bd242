// SPBCOEFS: a spectrum on a frequency grid condensed into band values. The
// bands are laid over the grid at preparation (N regular bands between two
// edges, or bands with explicit edges), each a run of grid points with
// rectangular or triangular weights; each cycle sums the spectrum over
// every band, optionally divided by the band's weight sum.

#include <algorithm>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The order must match kShapes: Setup compares the number Word(kW) gives with these enumerators,
// so a reordered list would pick the wrong layout.
enum EShape { kRectangle, kTriangle, kXTriangle };
constexpr const wchar_t* kShapes[] = {L"Rectangle", L"Triangle", L"XTriangle"};
// How a triangular band's weights run: a full triangle, or its rising or
// falling half alone.
enum ERamp { kFalling = -1, kFull = 0, kRising = 1 };

// One band as a run of m_nCount grid points from index m_nFirst. m_weights is empty or holds one
// weight for each of those points, and m_norm stays 1 without normalisation, so Compute divides in
// either case.
struct SSpectralBand {
  int32_t m_nFirst = 0;
  int32_t m_nCount = 0;
  std::vector<double> m_weights;  // none for a rectangular band
  double m_norm = 1.0;

  // The grid points of f (n, ascending) in lo .. hi; false unless there are
  // 3 for a full band and 1 for a half one.
  bool Build(std::span<const double> f, double lo, double hi, bool bWeighted, ERamp ramp, bool bNormalise) {
    const int32_t n = static_cast<int32_t>(f.size());
    // Scans from either end find the run, so the grid must ascend. Edges 0 and 5 on a grid 0 .. 10
    // give 6 points; edges 1.2 and 1.8 stop the scans at 2 and 1, a count of 0, refused below.
    m_nFirst = 0;
    while (m_nFirst < n && !(f[static_cast<size_t>(m_nFirst)] >= lo)) ++m_nFirst;
    // The scan stops at 0 without testing f[0] against hi. Setup passes lo at or above the first
    // grid point and hi above lo, so f[0] is within hi there.
    int32_t last = n - 1;
    while (last > 0 && !(f[static_cast<size_t>(last)] <= hi)) --last;
    m_nCount = last - m_nFirst + 1;
    m_norm = 1.0;
    m_weights.clear();
    if (m_nCount < (ramp == kFull ? 3 : 1)) return false;
    if (bWeighted) {
      // The peak lies midway between the clamped edges, whether or not a grid point is there. For
      // 0 .. 10 the point 2 gets 2 / 5 = 0.4 and 8 gets 1 - 3 / 5 = 0.4.
      const double c = (lo + hi) / 2;
      for (int32_t i = m_nFirst; i <= last; ++i) {
        const double x = f[static_cast<size_t>(i)];
        switch (ramp) {
          case kFull: m_weights.push_back(x <= c ? (x - lo) / (c - lo) : 1.0 - (x - c) / (hi - c)); break;
          case kRising: m_weights.push_back((x - lo) / (hi - lo)); break;
          case kFalling: m_weights.push_back(1.0 - (x - lo) / (hi - lo)); break;
        }
      }
    }
    // A rectangular band has no stored weights, so its point count stands for their sum.
    if (bNormalise) {
      m_norm = static_cast<double>(m_nCount);
      if (bWeighted) {
        m_norm = 0.0;
        for (const double w : m_weights) m_norm += w;
      }
    }
    return true;
  }
};

class SpbCoefsAtom : public AtomOf<SpbCoefsAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the spectrum on the grid F, of F's length"},
      {L"F", EInputKind::kVector, L"the frequency grid, strictly ascending"},
      {L"F1", EInputKind::kNumeric,
       L"a number: the lower edge of N regular bands; a vector: the lower edge of each band"},
      {L"F2", EInputKind::kNumeric,
       L"a number: the upper edge of the regular bands; a vector of F1's length: the upper edge of each band"},
      // The band count when F1 and F2 are numbers.
      {L"N", EInputKind::kInteger, kByAtom, L"the number of regular bands (F1 a number): at least 1, 3 for XTriangle"},
      {L"W", EInputKind::kWord, kRectangle, 0.0, 0.0, kShapes,
       L"the band shape: Rectangle, Triangle, or XTriangle (overlapping triangles, half ones at the ends)"},
      {L"R", EInputKind::kSwitch, 0.0, L"yes: each band value is divided by the sum of its weights (a mean)"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the band values, one per band"}};
  static constexpr SAtomDescription kDescription{L"SPBCOEFS", kInputs, kOutputs,
                                                 L"A spectrum on a frequency grid condensed into band values."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kF = InputOf(kInputs, L"F");
  static constexpr InputId kF1 = InputOf(kInputs, L"F1");
  static constexpr InputId kF2 = InputOf(kInputs, L"F2");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kW = InputOf(kInputs, L"W");
  static constexpr InputId kR = InputOf(kInputs, L"R");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // The edges of every band, clamped to the grid; false after Fail.
  bool BandEdges(double fFirst, double fLast, int32_t nShape, std::vector<double>& lows, std::vector<double>& highs);

  std::vector<SSpectralBand> m_bands;
  size_t m_nLength = 0;
};

bool SpbCoefsAtom::BandEdges(double fFirst, double fLast, int32_t nShape, std::vector<double>& lows,
                             std::vector<double>& highs) {
  // Three leave a full triangle between the two halves and keep the divisor nBands - 1 above zero.
  const int32_t nLeast = nShape == kXTriangle ? 3 : 1;
  const CShellData& f1 = *Value(kF1);
  const CShellData& f2 = *Value(kF2);
  if (f1.GetType() == CShellData::TypeVector) {
    const std::span<const double> lo = ElementsOf(f1), hi = ElementsOf(f2);
    if (lo.size() < static_cast<size_t>(nLeast)) return Refuse(L"{} holds too few bands", kF1);
    if (f2.GetType() != CShellData::TypeVector || hi.size() != lo.size())
      return Refuse(L"{} differs from {} in length", kF2, kF1);
    // Clamping can turn a band round: 12 .. 20 on a grid 0 .. 10 becomes 12 .. 10. Setup finds
    // such pairs by comparing the edges afterwards.
    for (size_t b = 0; b < lo.size(); ++b) {
      lows.push_back(std::max(lo[b], fFirst));
      highs.push_back(std::min(hi[b], fLast));
    }
    return true;
  }
  const int32_t nBands = IntegerOr(kN, 0);
  if (nBands < nLeast) return Refuse(L"{} is too small for the band shape", kN);
  double lo = 0.0, hi = 0.0;
  if (!ReadNumber(&f1, 0.0, &lo) || !ReadNumber(&f2, 0.0, &hi)) return Refuse(L"{} or {} is no number", kF1, kF2);
  // The range is clamped before it is divided, so the bands share out the part the grid covers: -5
  // .. 50 on a grid 0 .. 10 is divided as 0 .. 10.
  lo = std::max(lo, fFirst);
  hi = std::min(hi, fLast);
  if (!(lo < hi)) return Refuse(L"{} is not below {}", kF1, kF2);
  if (nShape == kXTriangle) {
    // Half bands at both ends rise to and fall from the peaks of their
    // neighbours.
    const double s = (hi - lo) / (nBands - 1);
    // For 0 .. 10 and three bands s is 5, giving 0 .. 5, 0 .. 10 and 5 .. 10. Without the two end
    // cases the outer edges would be -5 and 15.
    for (int32_t b = 0; b < nBands; ++b) {
      lows.push_back(b == 0 ? lo : lo + (b - 1) * s);
      highs.push_back(b == nBands - 1 ? hi : lo + (b + 1) * s);
    }
    return true;
  }
  // Triangles start one step apart and are two steps wide, so N of them span N + 1 steps: 0 .. 10
  // with N 4 gives 0 .. 4, 2 .. 6, 4 .. 8 and 6 .. 10.
  const double s = (hi - lo) / (nShape == kRectangle ? nBands : nBands + 1);
  const double width = nShape == kRectangle ? s : 2 * s;
  for (int32_t b = 0; b < nBands; ++b) {
    lows.push_back(lo + b * s);
    highs.push_back(lo + b * s + width);
  }
  return true;
}

bool SpbCoefsAtom::Setup() {
  // A trial without a spectrum passes before any band is laid; outside a trial it is refused.
  if (!IsGiven(kX)) return IsTrial() || Refuse(L"{} missing", kX);
  const std::span<const double> f = ElementsOf(*Value(kF));
  m_nLength = ElementsOf(*Value(kX)).size();
  if (f.size() != m_nLength) return Refuse(L"{} differs from {} in length", kF, kX);
  for (size_t i = 1; i < f.size(); ++i)
    if (!(f[i] > f[i - 1])) return Refuse(L"{} is not strictly ascending", kF);
  const int32_t nShape = Word(kW);
  std::vector<double> lows, highs;
  if (!BandEdges(f.front(), f.back(), nShape, lows, highs)) return false;
  m_bands.assign(lows.size(), {});
  // The loop goes on past a band with too few points, so an inverted band further along is the
  // error reported. Build stands before && to run for every band.
  bool bBuilt = true;
  for (size_t b = 0; b < lows.size(); ++b) {
    if (!(lows[b] < highs[b])) return Fail(L"a band's lower edge is not below its upper edge");
    ERamp ramp = kFull;
    if (nShape == kXTriangle && b == 0) ramp = kRising;
    if (nShape == kXTriangle && b + 1 == lows.size()) ramp = kFalling;
    bBuilt = m_bands[b].Build(f, lows[b], highs[b], nShape != kRectangle, ramp, Switch(kR)) && bBuilt;
  }
  if (!bBuilt) return Fail(L"a band holds too few grid points");
  ShapeVector(kY, static_cast<int32_t>(m_bands.size()));
  return true;
}

bool SpbCoefsAtom::Compute() {
  // The loop below indexes x by the stored runs without a bounds check, so a spectrum of another
  // length must stop here.
  if (!KeepsLength(kX, m_nLength)) return false;
  const std::span<const double> x = ElementsOf(In(kX));
  double* y = ElementsOf(Out(kY)).data();
  for (size_t b = 0; b < m_bands.size(); ++b) {
    const SSpectralBand& band = m_bands[b];
    const double* p = x.data() + band.m_nFirst;
    double v = 0.0;
    for (int32_t i = 0; i < band.m_nCount; ++i) v += band.m_weights.empty() ? p[i] : p[i] * band.m_weights[static_cast<size_t>(i)];
    y[b] = v / band.m_norm;
  }
  return true;
}

}  // namespace

void RegisterSpectralBandAtom() { RegisterAtom<SpbCoefsAtom>(); }
