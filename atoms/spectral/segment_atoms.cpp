// RMSEST and AUTOSEG: batch work on a whole track of RMS values, one per
// analysis window: the background level of the track, and the segments
// where the level stands out of it. Both take the windows RMSI to
// RMSVALUES in the first cycle after preparation; later cycles find the
// range used up.

#include <cmath>

#include "atoms/spectral/spectral_atoms.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// The last window of the range both atoms take; the last of RMS when not given.
constexpr SInputDecl kLastWindow{L"RMSVALUES", EInputKind::kInteger, kByAtom,
    L"last window taken (itself included); not given: the last of RMS"};

// True when the windows RMSI to RMSVALUES fit a track of n windows:
// 0 <= RMSI, RMSI + nSpan <= RMSVALUES < n.
bool IsWindowRange(int32_t nFirst, int32_t nLast, int32_t n, int32_t nSpan) {
  return nFirst >= 0 && int64_t{nLast} - nFirst >= nSpan && nLast < n;
}

// Y the background level of RMS: the running mean of the windows within
// the lead-in of NVORLAUF samples and of the later windows below the
// estimate, the estimate being the mean times THETA.
class RmsEstAtom : public AtomOf<RmsEstAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"RMS", EInputKind::kVector, L"the whole track: the RMS value of each analysis window"},
      {L"THETA", EInputKind::kNumber, 1.0,
       L"the estimate is the running mean times THETA; later windows below it enter the mean"},
      {L"NVORLAUF", EInputKind::kInteger, kRequired, 0.0,
       L"lead-in in samples: every window within it enters the mean; 0: none"},
      {L"WINSHIFT", EInputKind::kInteger, kRequired, 1.0, L"samples from one window to the next"},
      {L"RMSI", EInputKind::kInteger, 0.0, L"first window taken, from 0"},
      kLastWindow};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y", L"the background level, from the first cycle after preparation (later cycles give 0)"}};
  static constexpr SAtomDescription kDescription{
      L"RMSEST", kInputs, kOutputs, L"the background level of a track of RMS values"};
  static constexpr InputId kRms = InputOf(kInputs, L"RMS");
  static constexpr InputId kTheta = InputOf(kInputs, L"THETA");
  static constexpr InputId kLead = InputOf(kInputs, L"NVORLAUF");
  static constexpr InputId kShift = InputOf(kInputs, L"WINSHIFT");
  static constexpr InputId kFirst = InputOf(kInputs, L"RMSI");
  static constexpr InputId kLast = InputOf(kInputs, L"RMSVALUES");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override {
    ShapeScalar(kY);
    // Only in the trial: RMS fed by an atom not yet prepared.
    if (!IsGiven(kRms)) return true;
    m_n = static_cast<int32_t>(ElementsOf(*Value(kRms)).size());
    m_theta = Number(kTheta);
    if (!(m_theta > 0.0)) return Refuse(L"{} is no number above 0", kTheta);
    m_nLead = Integer(kLead);
    m_nShift = Integer(kShift);
    m_nNext = Integer(kFirst);
    m_nLast = IntegerOr(kLast, m_n - 1);
    if (!IsWindowRange(m_nNext, m_nLast, m_n, 1))
      return Refuse(L"{} and {} are no windows 0 <= {} < {} < the length of {}", kFirst, kLast, kFirst, kLast, kRms);
    return true;
  }

  bool Compute() override {
    double estimate = 0.0, mean = 0.0;
    int64_t k = 0, lead = 0;
    if (m_nNext <= m_nLast && !KeepsLength(kRms, static_cast<size_t>(m_n))) return false;
    const std::span<const double> rms = ElementsOf(In(kRms));
    for (; m_nNext <= m_nLast; ++m_nNext) {
      const double v = rms[static_cast<size_t>(m_nNext)];
      lead += m_nShift;
      // A NaN stays out in the lead-in as after it, where v < estimate keeps it out.
      if (!std::isnan(v) && (v < estimate || lead < m_nLead)) {
        const auto c = static_cast<double>(k);
        mean = mean * (c / (c + 1.0)) + v / (c + 1.0);
        ++k;
        estimate = mean * m_theta;
      }
    }
    WriteScalar(Out(kY), estimate);
    return true;
  }

 private:
  double m_theta = 1.0;
  int32_t m_nLead = 0, m_nShift = 1;
  int32_t m_n = 0;
  int32_t m_nNext = 0, m_nLast = 0;  // the windows still to take
};

// Appends to SEGTABLE a row (its index, start, end in samples) for each
// run of windows whose RMS ratio exceeds RMSRATIOTHRESHOLD and whose RMS
// exceeds MINRMS; windows that overlap or touch join one row. Window i
// spans i WINSHIFT - WINLENGTH/2 to that plus WINLENGTH.
class AutoSegAtom : public AtomOf<AutoSegAtom, KitAtom> {
 public:
  // SEGTABLE names an extended TABLE item, taken in Setup.
  static constexpr SInputDecl kInputs[] = {
      {L"RMS", EInputKind::kVector, L"the whole track: the RMS value of each analysis window"},
      {L"RMSRATIO", EInputKind::kVector, L"the RMS ratio of each window, as long as RMS"},
      {L"MINRMS", EInputKind::kNumber, 0.0, 0.0, 1.0, L"RMS a window must exceed to count"},
      {L"RMSRATIOTHRESHOLD", EInputKind::kNumber, 1.0, L"RMS ratio a window must exceed to count"},
      {L"RMSI", EInputKind::kInteger, 0.0, L"first window taken, from 0"},
      kLastWindow,
      {L"WINSHIFT", EInputKind::kInteger, kRequired, 1.0, L"samples from one window to the next"},
      {L"WINLENGTH", EInputKind::kInteger, kRequired, 1.0,
       L"window length in samples: window i spans i WINSHIFT - WINLENGTH/2 to that plus WINLENGTH"},
      {L"SEGTABLE", EInputKind::kText,
       L"name of the TABLE item that gets a row (its index, start, end in samples) per segment; its first three "
       L"fields numeric"}};
  static constexpr SAtomDescription kDescription{
      L"AUTOSEG", kInputs, {}, L"segments where a track of RMS ratios stands out, appended to a TABLE item in the "
      L"first cycle"};
  static constexpr InputId kRms = InputOf(kInputs, L"RMS");
  static constexpr InputId kRatio = InputOf(kInputs, L"RMSRATIO");
  static constexpr InputId kMinRms = InputOf(kInputs, L"MINRMS");
  static constexpr InputId kThreshold = InputOf(kInputs, L"RMSRATIOTHRESHOLD");
  static constexpr InputId kFirst = InputOf(kInputs, L"RMSI");
  static constexpr InputId kLast = InputOf(kInputs, L"RMSVALUES");
  static constexpr InputId kShift = InputOf(kInputs, L"WINSHIFT");
  static constexpr InputId kLength = InputOf(kInputs, L"WINLENGTH");
  static constexpr InputId kTable = InputOf(kInputs, L"SEGTABLE");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  ItemShare<CShellTable> m_table;
  double m_minRms = 0.0, m_threshold = 1.0;
  int32_t m_nShift = 1, m_nLength = 1;
  int32_t m_n = 0;
  int32_t m_nNext = 0, m_nLast = 0;  // the windows still to take
};

bool AutoSegAtom::Setup() {
  if (IsTrial()) return true;
  m_n = static_cast<int32_t>(ElementsOf(*Value(kRms)).size());
  if (ElementsOf(*Value(kRatio)).size() != static_cast<size_t>(m_n))
    return Refuse(L"{} differs from {} in length", kRatio, kRms);
  m_minRms = Number(kMinRms);
  m_threshold = Number(kThreshold);
  m_nNext = Integer(kFirst);
  m_nLast = IntegerOr(kLast, m_n - 1);
  if (!IsWindowRange(m_nNext, m_nLast, m_n, 0))
    return Refuse(L"{} and {} are no windows 0 <= {} <= {} < the length of {}", kFirst, kLast, kFirst, kLast, kRms);
  m_nShift = Integer(kShift);
  m_nLength = Integer(kLength);
  if (!m_table.Take(*this, Value(kTable), ETableKind::kAny)) return Refuse(L"{} names no TABLE item", kTable);
  if (!m_table->AreFieldsNumeric(0, 3)) return Refuse(L"the fields 0 to 2 of {} are not all numeric", kTable);
  return true;
}

bool AutoSegAtom::Compute() {
  if (m_nNext > m_nLast) return true;
  if (!KeepsLength(kRms, static_cast<size_t>(m_n)) || !KeepsLength(kRatio, static_cast<size_t>(m_n))) return false;
  const std::span<const double> rms = ElementsOf(In(kRms));
  const std::span<const double> ratio = ElementsOf(In(kRatio));
  bool bWritten = true;
  {
    CTableLock lock(*m_table, *GetOwner());
    CShellTable& table = *m_table;
    int code = 0;
    int64_t t = static_cast<int64_t>(m_nShift) * m_nNext - m_nLength / 2;
    int32_t nRow = -1;  // the row of the last segment; none yet
    int64_t previousEnd = 0;
    for (; m_nNext <= m_nLast && bWritten; ++m_nNext, t += m_nShift) {
      const size_t i = static_cast<size_t>(m_nNext);
      if (!(ratio[i] > m_threshold && rms[i] > m_minRms)) continue;
      const int64_t end = t + m_nLength;
      if (nRow < 0 || previousEnd < t) {
        bWritten = table.AppendRows(nRow, 1) && table.SetCellNumber(nRow, 0, nRow, &code) &&
                   table.SetCellNumber(nRow, 1, static_cast<double>(t), &code);
      }
      bWritten = bWritten && table.SetCellNumber(nRow, 2, static_cast<double>(end), &code);
      previousEnd = end;
    }
  }
  if (!bWritten) return Fail(L"add/set table entry failed");
  return true;
}

}  // namespace

void RegisterSegmentAtoms() {
  RegisterAtom<RmsEstAtom>();
  RegisterAtom<AutoSegAtom>();
}
