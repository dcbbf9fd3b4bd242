// ADPAR1 and ADANA1: the level and spectral shape of a band of amplitude
// spectra, one spectrum per cycle, optionally A-weighted. ADPAR1 collects N
// spectra into band levels (RMS), a level spectrogram (SPG) or, after the
// N-th, nine shape descriptors per spectrum (SET1); ADANA1 appends six
// descriptors per spectrum to a table for as long as the circuit runs.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/spectrum_band.h"
#include "dsp/statistics/level_descriptors.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// Levels more than this below the frame's loudest bin are not told apart.
constexpr double kFrameRange = 120.0;

// 20 log10(v), at least 20 log10 of the smallest normal double, so that a
// silent frame has finite levels.
double AmplitudeLevel(double v) { return 20.0 * std::log10(std::max(v, DBL_MIN)); }

// Word(kType) is compared with these values, so they must keep the order of kDeliveries. Likewise
// the weighting is tested as index 1 of kWeightings.
enum EDelivery { kRms, kSpectrogram, kSet1 };
constexpr const wchar_t* kDeliveries[] = {L"RMS", L"SPG", L"SET1"};
constexpr const wchar_t* kWeightings[] = {L"NONE", L"A"};

// Setup fixes the band and shapes the outputs, each Compute fills one row, and the N-th one calls
// Conclude. The outputs themselves carry the unfinished result from cycle to cycle: Y holds linear
// band levels and SPG the finished rows of bin levels, which Conclude reads back.
class AdPar1Atom : public AtomOf<AdPar1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"TYPE", EInputKind::kWord, kRms, 0.0, 0.0, kDeliveries,
       L"what is delivered: RMS band levels, SPG also a level spectrogram, SET1 nine shape descriptors"},
      {L"N", EInputKind::kInteger, kRequired, 2.0,
       L"number of spectra (2 or more); the levels are final after the N-th, later cycles change nothing"},
      {L"A", EInputKind::kVector, L"amplitude spectrum of this cycle, bins DF apart from 0 Hz"},
      {L"AW", EInputKind::kWord, 0.0, 0.0, 0.0, kWeightings, L"NONE, or A: A-weighting"},
      {L"AREF", EInputKind::kNumber, L"reference amplitude of the levels, above 0"},
      {L"ARANGE", EInputKind::kNumber, kByAtom,
       L"SET1 only: level range in dB below the overall maximum that the shape descriptors take, above 0"},
      {L"DF", EInputKind::kNumber, L"bin spacing of A in Hz, above 0"},
      {L"FMIN", EInputKind::kNumber, L"lower band edge in Hz"},
      {L"FMAX", EInputKind::kNumber, L"upper band edge in Hz"}};
  static constexpr SOutputDecl kOutputs[] = {
      {L"Y",
       L"RMS, SPG: the N band levels in dB re AREF (linear until the N-th spectrum); SET1: N x 9, a row per "
       L"spectrum: band level, mean, standard deviation and slope per kHz of the bin levels, then of the "
       L"range-limited levels their mean, centroid in Hz, relative spread, correlation with row 0, skewness"},
      {L"SPG", L"SPG, SET1: N rows of the band's bin levels in dB; RMS: empty"}};
  static constexpr SAtomDescription kDescription{
      L"ADPAR1", kInputs, kOutputs,
      L"level and spectral shape of one band over N amplitude spectra, optionally A-weighted"};
  static constexpr InputId kType = InputOf(kInputs, L"TYPE");
  static constexpr InputId kN = InputOf(kInputs, L"N");
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kAw = InputOf(kInputs, L"AW");
  static constexpr InputId kAref = InputOf(kInputs, L"AREF");
  static constexpr InputId kArange = InputOf(kInputs, L"ARANGE");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFmax = InputOf(kInputs, L"FMAX");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");
  static constexpr OutputId kSpg = OutputOf(kOutputs, L"SPG");
  // Must agree with the columns that Conclude fills and the description of Y lists.
  static constexpr int32_t kSet1Columns = 9;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // After the last spectrum: Y's levels in dB and, for SET1, the shape
  // descriptors of every row of the spectrogram.
  bool Conclude();
  // Y's N levels (SET1: its first column), shaped first; empty when Y cannot
  // be written.
  std::span<double> Levels();

  SSpectrumBand m_band;
  // m_work holds the weighted band amplitudes during Compute and is reused in Conclude for one row
  // of levels. m_reference is the buffer that CorrelateWithReference works with from row to row.
  // Both have one element per bin of the band.
  std::vector<double> m_work, m_reference;
  size_t m_nLength = 0;
  // m_maxLevel is the loudest bin level in dB over the spectra so far; m_nRow is both the count of
  // spectra taken and the next row to write.
  double m_aref = 1.0, m_range = 0.0, m_maxLevel = 0.0;
  int32_t m_delivery = kRms, m_nRows = 0, m_nRow = 0;
};

bool AdPar1Atom::Setup() {
  m_delivery = Word(kType);
  m_nRows = Integer(kN);
  m_nRow = 0;
  // Y depends only on TYPE and N, so it can be shaped before A is known; a trial without A then
  // ends successfully two lines on.
  if (m_delivery == kSet1 ? !ShapeMatrix(kY, m_nRows, kSet1Columns) : ShapeVector(kY, m_nRows).empty())
    return Refuse(L"{} cannot be shaped", kY);
  if (!IsGiven(kA)) return IsTrial() || Refuse(L"{} missing", kA);
  m_nLength = ElementsOf(*Value(kA)).size();
  m_aref = Number(kAref);
  // Written as a negated comparison so that NaN is refused as well; the checks of ARANGE and DF do
  // the same.
  if (!(m_aref > 0.0)) return Refuse(L"{} is no number above 0", kAref);
  // A missing ARANGE becomes NaN, which fails the next check for SET1 and is ignored for the other
  // deliveries.
  m_range = NumberOr(kArange, NAN);
  if (m_delivery == kSet1 && !(m_range > 0.0)) return Refuse(L"{} is no number above 0", kArange);
  const double df = Number(kDf);
  if (!(df > 0.0)) return Refuse(L"{} is no number above 0", kDf);
  // The band comes before the buffers and SPG because m_nCount gives their size. Its minimum of 2
  // bins also keeps the division by n - 1 in Conclude from dividing by zero.
  if (!m_band.Build(Number(kFmin), Number(kFmax), df, m_nLength, Word(kAw) == 1))
    return Refuse(L"{} and {} are no band of 2 bins or more within {}", kFmin, kFmax, kA);
  m_work.assign(static_cast<size_t>(m_band.m_nCount), 0.0);
  m_reference.assign(m_work.size(), 0.0);
  if (m_delivery != kRms && !ShapeMatrix(kSpg, m_nRows, m_band.m_nCount)) return Refuse(L"{} cannot be shaped", kSpg);
  return true;
}

bool AdPar1Atom::Compute() {
  // After the N-th spectrum the outputs are final, and Conclude must not run again on levels that
  // are already in dB.
  if (m_nRow >= m_nRows) return true;
  // The band was built for the length of A seen in Setup, so a spectrum of another length is
  // turned away before it is read.
  if (!KeepsLength(kA, m_nLength)) return false;
  m_band.Weigh(ElementsOf(In(kA)), m_aref, m_work.data());
  const int32_t n = m_band.m_nCount;
  double power = 0.0;
  // The band level is the root of the summed squares, not of their mean: amplitudes 3 and 4 give
  // 5, later about 14 dB.
  for (const double v : m_work) power += v * v;
  // Linear until the last spectrum: the floor of the column needs them all.
  const std::span<double> levels = Levels();
  if (levels.empty()) return Refuse(L"{} cannot be written", kY);
  levels[static_cast<size_t>(m_nRow)] = std::sqrt(power);
  const double frameLevel = AmplitudeLevel(*std::max_element(m_work.begin(), m_work.end()));
  // The first spectrum sets the maximum unconditionally, since levels may be negative and a value
  // left from an earlier run must not count.
  if (m_nRow == 0 || frameLevel > m_maxLevel) m_maxLevel = frameLevel;
  if (m_delivery != kRms) {
    if (!WriteMatrix(Out(kSpg), m_nRows, n)) return Refuse(L"{} cannot be written", kSpg);
    // Columns are the writable unit, so a spectrum is spread over them one element at a time. Only
    // row m_nRow is touched; the earlier rows must stay for Conclude.
    for (int32_t j = 0; j < n; ++j) {
      const std::span<double> column = WriteColumn(Out(kSpg), j, m_nRows);
      if (column.empty()) return Refuse(L"{} cannot be written", kSpg);
      const double v = m_work[static_cast<size_t>(j)];
      // A bin without amplitude has no logarithm and is put 120 dB below the loudest bin of its
      // own frame: with a loudest bin of 0 dB it gets -120.
      column[static_cast<size_t>(m_nRow)] = v > DBL_MIN ? 20.0 * std::log10(v) : frameLevel - kFrameRange;
    }
  }
  if (++m_nRow == m_nRows) return Conclude();
  return true;
}

// Gives Compute and Conclude one view of the band levels, indexed by spectrum, whether Y is a
// vector or the nine-column matrix. Both callers must test for an empty span before indexing.
std::span<double> AdPar1Atom::Levels() {
  CShellData& y = Out(kY);
  if (m_delivery != kSet1) return WriteVector(y, m_nRows);
  return WriteMatrix(y, m_nRows, kSet1Columns) ? WriteColumn(y, 0, m_nRows) : std::span<double>();
}

// Runs once, when all rows are present. It first turns the band levels into dB in place, then for
// SET1 takes each row of SPG through the descriptors. A failed write ends it with a refusal.
bool AdPar1Atom::Conclude() {
  const std::span<double> levels = Levels();
  if (levels.empty()) return Refuse(L"{} cannot be written", kY);
  double* y = levels.data();
  // Needs the linear values, so it must come before the loop that overwrites them. Band levels of
  // 10 and 0 become 20 dB and -100 dB.
  const double floor = AmplitudeLevel(*std::max_element(y, y + m_nRows)) - kFrameRange;
  for (int32_t r = 0; r < m_nRows; ++r) y[r] = y[r] > DBL_MIN ? 20.0 * std::log10(y[r]) : floor;
  if (m_delivery != kSet1) return true;
  const int32_t n = m_band.m_nCount;
  const double* f = m_band.m_frequencies.data();
  // Shifts levels so that the overall maximum lands on ARANGE and anything ARANGE or more below it
  // falls to 0 or less. With a maximum of 80 dB and a range of 30 the offset is -50: 80 becomes
  // 30, 60 becomes 10, and 45 is clipped to 0.
  const double offset = m_range - m_maxLevel;
  CShellData& out = Out(kY);
  for (int32_t r = 0; r < m_nRows; ++r) {
    // Copies the row out of SPG, so the clipping below changes only the working copy and SPG keeps
    // its full levels.
    for (int32_t j = 0; j < n; ++j) m_work[static_cast<size_t>(j)] = Out(kSpg).GetElement(r, j);
    double* w = m_work.data();
    const double deviation = StandardDeviation(w, n);
    // The factor n / (n - 1) turns a variance taken over n into one over n - 1; with 2 bins it
    // doubles the value.
    const double variance = deviation * deviation * n / (n - 1);
    double row[kSet1Columns] = {y[r]};
    row[1] = std::accumulate(w, w + n, 0.0) / n;
    row[2] = variance > 0.0 ? std::sqrt(variance) : 0.0;
    // The frequencies are in Hz, so the factor 1000 gives dB per kHz.
    row[3] = 1000.0 * LinearRegression(f, w, n).m_dSlope;
    // Columns 1 to 3 and this correlation use the levels as they stand, so they must be computed
    // before w is clipped. Row 0 is passed with the flag set, which is why the rows have to be
    // taken in ascending order.
    row[7] = CorrelateWithReference(w, m_reference.data(), n, r == 0);
    double sum = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      w[j] = std::max(w[j] + offset, 0.0);
      sum += w[j];
    }
    row[4] = sum / n;
    // When nothing rises above the range limit, the weights add up to 0; centroid, spread and
    // skewness then keep the 0 that row was initialised with.
    if (sum > 0.0) {
      const SMoments moments = SpectralMoments(w, f, n, sum);
      row[5] = moments.m_dCentroid;
      row[6] = moments.m_dSpread;
      row[8] = moments.m_dSkewness;
    }
    // Starts at 1 because column 0 already holds the band levels, written in place through the
    // span.
    for (int32_t c = 1; c < kSet1Columns; ++c) {
      const std::span<double> column = WriteColumn(out, c, m_nRows);
      if (column.empty()) return Refuse(L"{} cannot be written", kY);
      column[static_cast<size_t>(r)] = row[c];
    }
  }
  // Row 0 has no earlier row to correlate with: it takes row 1's value.
  const std::span<double> correlations = WriteColumn(out, 7, m_nRows);
  if (correlations.size() >= 2) correlations[0] = correlations[1];
  return true;
}

// Works without outputs: each cycle ends in one new table row. Between cycles it keeps only the
// levels of the last spectrum and whether one has been written yet; the rest is fixed in Setup or
// recomputed.
class AdAna1Atom : public AtomOf<AdAna1Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A", EInputKind::kVector, L"amplitude spectrum of this cycle, bins DF apart from 0 Hz"},
      {L"AREF", EInputKind::kNumber, L"reference amplitude of the levels, above 0"},
      {L"A0", EInputKind::kNumber, L"level threshold in dB: only bins above it take part in the shape descriptors"},
      {L"AW", EInputKind::kInteger, L"1: A-weighting; any other value none"},
      {L"DF", EInputKind::kNumber, L"bin spacing of A in Hz, above 0"},
      {L"FMIN", EInputKind::kNumber, L"lower band edge in Hz"},
      {L"FMAX", EInputKind::kNumber, L"upper band edge in Hz"},
      {L"DT", EInputKind::kNumber, 1.0, L"frame step, above 0; takes part in no computation"},
      {L"DATA", EInputKind::kText,
       L"name of a TABLE item that gets a row per spectrum: band level in dB, centroid in Hz, relative spread, "
       L"skewness, correlation with the previous spectrum, falling slope in dB per kHz"}};
  static constexpr SAtomDescription kDescription{
      L"ADANA1", kInputs, {},
      L"six level and shape descriptors of one band of each amplitude spectrum, appended to a table"};
  static constexpr InputId kA = InputOf(kInputs, L"A");
  static constexpr InputId kAref = InputOf(kInputs, L"AREF");
  static constexpr InputId kA0 = InputOf(kInputs, L"A0");
  static constexpr InputId kAw = InputOf(kInputs, L"AW");
  static constexpr InputId kDf = InputOf(kInputs, L"DF");
  static constexpr InputId kFmin = InputOf(kInputs, L"FMIN");
  static constexpr InputId kFmax = InputOf(kInputs, L"FMAX");
  static constexpr InputId kDt = InputOf(kInputs, L"DT");
  static constexpr InputId kData = InputOf(kInputs, L"DATA");
  // Fields 0 to 5 are written by position, in the order the DATA input describes, whatever they
  // are called in the table.
  static constexpr int32_t kFields = 6;

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // -1000 x the regression slope of the levels over frequency.
  double FallingSlope() const;
  // Reads the correlation off a regression of the previous levels on the current ones, so both
  // vectors must have the length of the band.
  double CorrelateWithPrevious() const;
  // Centroid, relative spread and skewness of the levels above A0 into
  // fields 1 to 3.
  void MomentsAboveA0(double* fields);

  // Taken in Setup and kept for the run; the table is locked only while a row is being added.
  ItemShare<CShellTable> m_data;
  SSpectrumBand m_band;
  // m_levels first receives amplitudes and is turned into dB in place; m_excess holds the amounts
  // above A0 that serve as weights.
  std::vector<double> m_levels, m_previous, m_excess;
  size_t m_nLength = 0;
  double m_aref = 1.0, m_a0 = 0.0;
  bool m_bFirstRow = true;
};

bool AdAna1Atom::Setup() {
  // A trial stops before any input is read and leaves the table alone.
  if (IsTrial()) return true;
  m_nLength = ElementsOf(*Value(kA)).size();
  m_aref = Number(kAref);
  if (!(m_aref > 0.0)) return Refuse(L"{} is no number above 0", kAref);
  m_a0 = Number(kA0);
  const double df = Number(kDf);
  if (!(df > 0.0)) return Refuse(L"{} is no number above 0", kDf);
  if (!(Number(kDt) > 0.0)) return Refuse(L"{} is no number above 0", kDt);
  if (!m_band.Build(Number(kFmin), Number(kFmax), df, m_nLength, Integer(kAw) == 1))
    return Refuse(L"{} and {} are no band of 2 bins or more within {}", kFmin, kFmax, kA);
  const size_t n = static_cast<size_t>(m_band.m_nCount);
  m_levels.assign(n, 0.0);
  m_previous.assign(n, 0.0);
  m_excess.assign(n, 0.0);
  if (!m_data.Take(*this, Value(kData), ETableKind::kAny)) return Refuse(L"{} names no TABLE item", kData);
  // Checked once here, so a table of the wrong layout is refused before the first row is appended.
  if (!m_data->AreFieldsNumeric(0, kFields)) return Refuse(L"the fields 0 to 5 of {} are not all numeric", kData);
  m_bFirstRow = true;
  return true;
}

double AdAna1Atom::FallingSlope() const {
  // The sign makes a falling spectrum positive: a drop of 6 dB over 1000 Hz is a slope of -0.006
  // dB per Hz and gives 6.
  return -1000.0 * LinearRegression(m_band.m_frequencies.data(), m_levels.data(), m_band.m_nCount).m_dSlope;
}

double AdAna1Atom::CorrelateWithPrevious() const {
  return LinearRegression(m_levels.data(), m_previous.data(), m_band.m_nCount).m_dCorrelation;
}

void AdAna1Atom::MomentsAboveA0(double* fields) {
  // Bins at or below A0 weigh nothing.
  double sum = 0.0;
  for (size_t j = 0; j < m_levels.size(); ++j) {
    // The weight of a bin is its distance above the threshold: with A0 at 40 dB, a level of 55
    // weighs 15 and one of 40 nothing.
    m_excess[j] = std::max(m_levels[j] - m_a0, 0.0);
    sum += m_excess[j];
  }
  // With no bin above A0 the three fields keep the 0 that Compute gave them, and the moments are
  // not divided by an empty sum.
  if (!(sum > 0.0)) return;
  const SMoments moments = SpectralMoments(m_excess.data(), m_band.m_frequencies.data(), m_band.m_nCount, sum);
  fields[1] = moments.m_dCentroid;
  fields[2] = moments.m_dSpread;
  fields[3] = moments.m_dSkewness;
}

bool AdAna1Atom::Compute() {
  if (!KeepsLength(kA, m_nLength)) return false;
  m_band.Weigh(ElementsOf(In(kA)), m_aref, m_levels.data());
  double fields[kFields] = {};
  double power = 0.0;
  // The square must be added before the element is overwritten with its level. Amplitudes up to 1,
  // the reference, become 0 dB, so no level is negative: 10 gives 20 dB, 0.5 gives 0.
  for (double& v : m_levels) {
    power += v * v;
    v = v > 1.0 ? 20.0 * std::log10(v) : 0.0;
  }
  // The sum is already a power, hence the factor 10: two bins of amplitude 10 add up to 200, about
  // 23 dB. Like the bin levels, the band level stops at 0.
  fields[0] = power > 1.0 ? 10.0 * std::log10(power) : 0.0;
  // The slope, the correlation and the moments read m_levels in dB, so they have to follow the
  // conversion loop.
  fields[5] = FallingSlope();
  // The first row of a run has nothing before it to correlate with, also
  // when the table held rows already.
  fields[4] = m_bFirstRow ? 0.0 : CorrelateWithPrevious();
  MomentsAboveA0(fields);
  bool bWritten = true;
  {
    // One lock spans the append and the six cell writes, so other lock holders do not meet a
    // half-filled row. The block ends before the result is tested, so the table is unlocked when
    // Fail is called.
    CTableLock lock(*m_data, *GetOwner());
    int32_t nRow = 0;
    int code = 0;
    bWritten = m_data->AppendRows(nRow, 1);
    for (int32_t f = 0; f < kFields && bWritten; ++f) bWritten = m_data->SetCellNumber(nRow, f, fields[f], &code);
  }
  if (!bWritten) return Fail(L"add/set table entry failed");
  // Done only after the row is complete, so the next correlation refers to the last spectrum that
  // was written in full. The sizes are equal, so the copy reuses the memory assigned in Setup.
  m_previous = m_levels;
  m_bFirstRow = false;
  return true;
}

}  // namespace

// Both classes are local to their unnamed namespace, so this call is how the rest of the program
// gets to them, through the registry.
void RegisterLevelShapeAtoms() {
  RegisterAtom<AdPar1Atom>();
  RegisterAtom<AdAna1Atom>();
}
