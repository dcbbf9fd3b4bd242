// RMSB: the energy of frequency bands of an amplitude spectrum per step, as
// power, amplitude or level, on Y and as one row of a table.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"

namespace {

// Setup resolves the bands to ranges of bins once, so Compute only sums squares over these ranges
// and handles no frequencies. Edges, window length and reference therefore stay as they were at
// preparation, and X must keep its length because the ranges index it directly.
class RmsbAtom : public AtomOf<RmsbAtom, TrackAtom> {
 public:
  // The position of a word is the number the code tests: ReadBands takes 0 as Direct, 1 as Equal
  // and the rest as Geometric, so the order must not change.
  static constexpr const wchar_t* kDefinitions[] = {L"Direct", L"Equal", L"Geometric"};
  // The order matters in pairs: Setup halves the index, so the first two words leave the energy as
  // it is and the last two weigh it.
  static constexpr const wchar_t* kReferences[] = {L"Full", L"Absolute", L"Band", L"Relative"};
  static constexpr const wchar_t* kForms[] = {L"Power", L"Linear", L"Logarithmic"};
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the amplitude spectrum, at least 2 values from 0 Hz to SR/2"},
      {L"SR", EInputKind::kNumber, 1.0, L"the sampling rate in Hz"},
      {L"DEF", EInputKind::kWord, 0.0, 0.0, 0.0, kDefinitions,
       L"how P1 to P3 give the bands: Direct edges, Equal widths, Geometric (equal ratios)"},
      // The band edges (vectors of them for several bands by edges),
      // 0 and SR/2 by default; P3 the band count of the other DEFs.
      {L"P1", EInputKind::kNumeric, kByAtom,
       L"the lower band edge in Hz (Direct: a vector of them for several bands); not given: 0"},
      {L"P2", EInputKind::kNumeric, kByAtom,
       L"the upper band edge in Hz (Direct: a vector of P1's length); not given: SR/2"},
      {L"P3", EInputKind::kNumber, kByAtom,
       L"the number of bands between P1 and P2 (Equal and Geometric only, and needed there)"},
      {L"REF", EInputKind::kWord, 0.0, 0.0, 0.0, kReferences,
       L"Full or Absolute: the band energy as it is; Band or Relative: times the band's share of the bins"},
      {L"TYP", EInputKind::kWord, 0.0, 0.0, 0.0, kForms,
       L"the form of Y: Power, Linear (amplitude) or Logarithmic (dB re DBREF)"},
      kTableDecl.Means(L"the name of a TABLE that gets the band values as a row per cycle; empty: none"),
      {L"COL", EInputKind::kInteger, 0.0, L"the first field of TABLE written, from 0"},
      {L"WIN", EInputKind::kInteger, kByAtom,
       L"the window length the spectrum was made with, for the scaling; not given: X's length"},
      {L"DBREF", EInputKind::kNumber, 1.0, L"the reference amplitude of the Logarithmic form"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the band value (a number), or a vector of one per band"}};
  static constexpr SAtomDescription kDescription{
      L"RMSB", kInputs, kOutputs,
      L"The energy of frequency bands of an amplitude spectrum, as power, amplitude or level."};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kSr = InputOf(kInputs, L"SR");
  static constexpr InputId kDef = InputOf(kInputs, L"DEF");
  static constexpr InputId kP1 = InputOf(kInputs, L"P1");
  static constexpr InputId kP2 = InputOf(kInputs, L"P2");
  static constexpr InputId kP3 = InputOf(kInputs, L"P3");
  static constexpr InputId kRef = InputOf(kInputs, L"REF");
  static constexpr InputId kTyp = InputOf(kInputs, L"TYP");
  static constexpr InputId kTable = InputOf(kInputs, L"TABLE");
  static constexpr InputId kCol = InputOf(kInputs, L"COL");
  static constexpr InputId kWin = InputOf(kInputs, L"WIN");
  static constexpr InputId kDbRef = InputOf(kInputs, L"DBREF");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  // Must follow the order of kForms, since Setup stores the index of the word as the form.
  enum Form : int32_t { kPower, kLinear, kLogarithmic };

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Edges in Hz, the lower one below the upper.
  struct SBand {
    double m_lo, m_hi;
  };
  // The bands P1 .. P3 define by DEF, within 0 .. nyq; false after Fail.
  bool ReadBands(double nyq, std::vector<SBand>* pBands);

  // Parallel to each other and to m_values: entry b of each belongs to band b.
  std::vector<int32_t> m_firstBins, m_binCounts;
  std::vector<double> m_values;
  // The length of X at Setup, which each step is checked against.
  int32_t m_n = 0;
  int32_t m_nForm = kPower;
  bool m_bBandReference = false;
  double m_win = 0.0;
  double m_dbRef = 1.0;
};

bool RmsbAtom::ReadBands(double nyq, std::vector<SBand>* pBands) {
  const CShellData* p1 = Value(kP1);
  const CShellData* p2 = Value(kP2);
  // A missing edge counts as a number here, so that ReadNumber can put the default in its place.
  const auto isScalar = [](const CShellData* p) { return IsEmptyValue(p) || p->GetType() == CShellData::TypeScalar; };
  // Written as a negated condition so that a NaN edge counts as outside too; equal edges are
  // refused as well.
  const auto outside = [nyq](double lo, double hi) { return !(lo >= 0.0 && hi > lo && hi <= nyq); };
  const int32_t nDefinition = Word(kDef);
  if (nDefinition == 0) {
    if (isScalar(p1)) {
      double lo = 0.0, hi = nyq;
      if (!isScalar(p2) || !ReadNumber(p1, 0.0, &lo) || !ReadNumber(p2, nyq, &hi))
        return Refuse(L"{} and {} are no band edges", kP1, kP2);
      if (outside(lo, hi)) return Refuse(L"{} and {} give no band within 0 to {}/2", kP1, kP2, kSr);
      pBands->push_back({lo, hi});
      return true;
    }
    if (p1->GetType() != CShellData::TypeVector) return Refuse(L"{} is no number or vector", kP1);
    const std::span<const double> lo = ElementsOf(*p1);
    if (IsEmptyValue(p2) || p2->GetType() != CShellData::TypeVector || ElementsOf(*p2).size() != lo.size())
      return Refuse(L"{} is no vector of the length of {}", kP2, kP1);
    const std::span<const double> hi = ElementsOf(*p2);
    // Each band is checked on its own: bands may overlap, leave gaps or come in any order.
    for (size_t i = 0; i < lo.size(); ++i) {
      if (outside(lo[i], hi[i])) return Refuse(L"{} and {} give no band within 0 to {}/2", kP1, kP2, kSr);
      pBands->push_back({lo[i], hi[i]});
    }
    return true;
  }
  // Here a missing P2 reads as 0, which the check below refuses, so Equal and Geometric need an
  // upper edge given.
  double lo = 0.0, hi = 0.0;
  if (!ReadNumber(p1, 0.0, &lo) || !ReadNumber(p2, 0.0, &hi)) return Refuse(L"{} and {} are no band edges", kP1, kP2);
  if (!IsGiven(kP3)) return Refuse(L"{} is no number of bands", kP3);
  // Fractions are dropped: 2.9 gives 2 bands, while 0.5 gives 0 and is refused below.
  const double count = std::trunc(Number(kP3));
  // Equal ratios cannot start from 0, as hi / lo would divide by it, so the bands start at 1 Hz.
  // This precedes the range check, which then refuses an upper edge of 1 Hz or less.
  if (nDefinition == 2 && lo == 0.0) lo = 1.0;
  if (outside(lo, hi)) return Refuse(L"{} and {} give no band within 0 to {}/2", kP1, kP2, kSr);
  // Tested while still a double, since converting a NaN or a value beyond int32_t would be
  // undefined.
  if (!(count >= 1.0 && count <= 1 << 24)) return Refuse(L"{} is no number of bands from 1", kP3);
  const auto nCount = static_cast<int32_t>(count);
  if (nDefinition == 1) {
    // 0 to 4 Hz in 2 bands gives a step of 2: 0 to 2 and 2 to 4.
    const double step = (hi - lo) / nCount;
    double edge = lo;
    for (int32_t i = 0; i < nCount; ++i, edge += step) pBands->push_back({edge, edge + step});
  } else {
    // The nCount-th root of the whole ratio: 1 to 4 Hz in 2 bands gives 2, hence 1 to 2 and 2 to
    // 4. Rounding that builds up in edge can carry the last upper edge slightly past hi; Setup
    // limits the bin.
    const double ratio = std::pow(hi / lo, 1.0 / nCount);
    double edge = lo;
    for (int32_t i = 0; i < nCount; ++i, edge *= ratio) pBands->push_back({edge, edge * ratio});
  }
  return true;
}

bool RmsbAtom::Setup() {
  // Only in the trial: X fed by an atom not yet prepared.
  if (!IsGiven(kX)) return true;
  m_n = Value(kX)->GetRows();
  // With one value the bin spacing below would divide by zero, and so would the scale in Compute.
  if (m_n < 2) return Refuse(L"{} needs at least 2 values", kX);
  const double nyq = Number(kSr) * 0.5;
  std::vector<SBand> bands;
  if (!ReadBands(nyq, &bands)) return false;
  // The bins include both 0 Hz and SR/2, so m_n values span m_n - 1 spacings: SR 8 with 5 values
  // gives 1 Hz.
  const double df = nyq / (m_n - 1);
  m_firstBins.clear();
  m_binCounts.clear();
  for (const SBand& band : bands) {
    // Adding 0.5 before the cast rounds to the nearest bin, as edges are not negative. Both end
    // bins belong to the band, so neighbours share the bin at their common edge: at 1 Hz spacing,
    // 0 to 2 and 2 to 4 both count bin 2. A band from 1.1 to 1.2 Hz keeps bin 1 alone.
    const int32_t nFirst = std::max(0, static_cast<int32_t>(band.m_lo / df + 0.5));
    const int32_t nLast = std::min(m_n - 1, static_cast<int32_t>(band.m_hi / df + 0.5));
    m_firstBins.push_back(nFirst);
    m_binCounts.push_back(std::max(1, nLast - nFirst + 1));
  }
  // Band (2) and Relative (3) both halve to 1, Full (0) and Absolute (1) to 0.
  m_bBandReference = Word(kRef) / 2 == 1;
  m_nForm = Word(kTyp);
  const auto nBands = static_cast<int32_t>(bands.size());
  if (!IsTrial() && !OpenTable(kTable, kCol, nBands)) return false;
  // Sized here so that Compute can fill it without allocating.
  m_values.assign(bands.size(), 0.0);
  if (nBands == 1) ShapeScalar(kY);
  else if (ShapeVector(kY, nBands).empty()) return Refuse(L"{} cannot be made", kY);
  m_win = IntegerOr(kWin, m_n);
  m_dbRef = m_nForm == kLogarithmic ? Number(kDbRef) : 1.0;
  return true;
}

bool RmsbAtom::Compute() {
  // Must come before the sums: a shorter X would be read past its end.
  if (!KeepsLength(kX, static_cast<size_t>(m_n))) return false;
  const std::span<const double> x = ElementsOf(In(kX));
  // For 5 values and a window of 5 this is 5 / 16.
  const double scale = m_win / (4.0 * m_n - 4.0);
  for (size_t b = 0; b < m_values.size(); ++b) {
    double e = 0.0;
    const auto nFirst = static_cast<size_t>(m_firstBins[b]);
    for (size_t k = nFirst; k < nFirst + static_cast<size_t>(m_binCounts[b]); ++k) e += x[k] * x[k];
    // Two bins out of five weigh the energy by 2/5; e comes first, so the division is done in
    // double.
    if (m_bBandReference) e = e * m_binCounts[b] / m_n;
    e *= scale;
    // Up to here e is a power, hence the root for an amplitude and, for a level, the factor 10
    // with the reference squared. A band without energy gives 0 or -1000 dB instead of the
    // logarithm of 0.
    if (m_nForm == kLinear) e = e > 0.0 ? std::sqrt(e) : 0.0;
    else if (m_nForm == kLogarithmic) e = e > 0.0 ? 10.0 * std::log10(e / (m_dbRef * m_dbRef)) : -1000.0;
    m_values[b] = e;
  }
  // Follows the shape chosen in Setup, where a single band makes Y a number even if its edges came
  // as vectors.
  if (m_values.size() == 1) WriteScalar(Out(kY), m_values[0]);
  else if (const std::span<double> y = WriteVector(Out(kY), static_cast<int>(m_values.size())); !y.empty())
    std::ranges::copy(m_values, y.begin());
  else
    return Refuse(L"{} cannot be written", kY);
  // The row holds the same values as Y, in the same form.
  WriteRow(m_values);
  return true;
}

}  // namespace

void RegisterRmsbAtom() { RegisterAtom<RmsbAtom>(); }
