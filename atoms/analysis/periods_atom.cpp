// PERIODS: marks every glottal period of the voiced stretches of a pitch
// track (as F0AC writes it) on the recording. Each stretch starts at the
// strongest extremum near its middle and walks to the left and to the
// right from mark to mark: the next lag is chosen among the peaks of a
// local autocorrelation by its agreement with the tracked F0, and the mark
// snapped onto the nearest magnitude peak of the signal. The marks go into
// a table as (position, value, run code); positions count from 1, position
// p naming sample p - 1.

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/filters/fir_filter.h"
#include "items/table/shell_table.h"
#include "platform/messages/message_box.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/output_write.h"
#include "spu/track_atom.h"
#include "spu/wave_cursor.h"

namespace {

enum : int { kRunFirst = 0, kRunInner = 1, kRunLast = 2, kRunAlone = 3 };

struct SMark {
  double m_dSample;  // the sample index; refined by interpolation
  double m_dValue;
  int m_nRun;  // where the mark lies in its run: kRunFirst .. kRunAlone
};

// One peak of the local autocorrelation: a lag and its weight (1 + r).
struct SPeak {
  int m_nLag = 0;
  double m_dValue = 0.0;
};

// Through (i - 1, a), (i, b), (i + 1, c): the offset of the vertex from i
// and its value; the centre itself when the three lie on a line.
void InterpolateParabola(double a, double b, double c, double* pOffset, double* pValue) {
  const double e = (a + c) / 2.0 - b, g = (c - a) / 2.0;
  *pOffset = 0.0;
  *pValue = b;
  if (e == 0.0) return;
  const double delta = -g / (2.0 * e);
  *pOffset = delta;
  *pValue = (delta * e + g) * delta + b;
}

// r[k] = sum of x[i] x[i + k] / sum of x[i]^2 for k = 0 .. r.size() - 1; all
// 0 for a window without energy.
void NormalizedAutocorrelation(const double* x, int n, std::vector<double>& r) {
  double energy = 0.0;
  for (int i = 0; i < n; ++i) energy += x[i] * x[i];
  for (size_t k = 0; k < r.size(); ++k) {
    double sum = 0.0;
    for (int i = 0; i + static_cast<int>(k) < n; ++i) sum += x[i] * x[i + k];
    r[k] = energy > 0.0 ? sum / energy : 0.0;
  }
}

class PeriodsAtom : public AtomOf<PeriodsAtom, TrackAtom> {
 public:
  // A setting that cannot be read (a text) counts as the number its row
  // gives; a number out of range is refused.
  static constexpr SInputDecl kInputs[] = {
      {L"WaveItem", EInputKind::kWave, L"the name of the one-channel WAVE item of the recording"},
      {L"F0Table", EInputKind::kTable,
       L"the name of the TABLE holding the pitch track (as F0AC writes it: F0 in Hz, centre sample)"},
      {L"PeriodTable", EInputKind::kTable,
       L"the name of the TABLE the marks go into: position (from 1), value, run code (0 first, 1 inner, 2 last, 3 "
       L"alone)"},
      {L"NSampWindow", EInputKind::kInteger, 0.0, 1.0,
       L"F0AC's analysis window in samples; checked (1 or more), not used; the default 0 does not work"},
      {L"DeltaT", EInputKind::kNumber, 0.0,
       L"the time step of the pitch track in s (F0AC's DeltaTOut); the default 0 does not work"},
      {L"x1", EInputKind::kNumber, 0.0, 0.0,
       L"the time of the first frame of the pitch track in s (F0AC's x1); checked (0 or more), not used"},
      SInputDecl{L"Interpolate", EInputKind::kNumber, 0.0,
                 L"not 0: each mark is moved onto the vertex of a parabola through the samples around it"}
          .ReadsUnreadableAs(0.0),
      SInputDecl{L"Filter", EInputKind::kNumber, 0.0, L"not 0: the walk follows the recording low-passed at MaxF0"}
          .ReadsUnreadableAs(0.0),
      SInputDecl{L"GlobalPeakPercentage", EInputKind::kNumber, 0.0, kAboveZero, 1.0, {},
                 L"is no number between 0 and 1",
                 L"checked (above 0 and below 1), not used; the default 0 does not work (e.g. 0.1)"}
          .ReadsUnreadableAs(0.1),
      SInputDecl{L"PeriodDeviation", EInputKind::kNumber, 0.0, 0.0, 1.0, {}, L"is no number from 0 to below 1",
                 L"how far a period may differ from 1 / F0, as a fraction below 1 (e.g. 0.1)"}
          .ReadsUnreadableAs(0.1),
      {L"MaxF0", EInputKind::kNumber, 0.0, L"the cutoff in Hz of the low pass that Filter asks for"},
      SInputDecl{L"MaxCorrCandidates", EInputKind::kInteger, 0.0, 1.0, kUnbounded, {}, L"is no integer of 1 or more",
                 L"the autocorrelation peaks weighed per period; the default 0 does not work: give 1 or more (e.g. "
                 L"10)"}
          .ReadsUnreadableAs(10.0),
      SInputDecl{L"CorrSearchThreshold", EInputKind::kNumber, 0.0,
                 L"a peak weaker than this fraction of the strongest is not weighed (e.g. 0.75; 0 weighs all)"}
          .ReadsUnreadableAs(0.75)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"NFrames", L"the number of marks the last step found, the rows of PeriodTable (0 before the first step)"}};
  static constexpr SAtomDescription kDescription{
      L"PERIODS", kInputs, kOutputs,
      L"Marks every glottal period of the voiced stretches of a pitch track on the recording, into a TABLE."};
  static constexpr InputId kWave = InputOf(kInputs, L"WaveItem");
  static constexpr InputId kF0Table = InputOf(kInputs, L"F0Table");
  static constexpr InputId kPeriodTable = InputOf(kInputs, L"PeriodTable");
  static constexpr InputId kDeltaT = InputOf(kInputs, L"DeltaT");
  static constexpr InputId kInterpolate = InputOf(kInputs, L"Interpolate");
  static constexpr InputId kFilter = InputOf(kInputs, L"Filter");
  static constexpr InputId kPeakPercentage = InputOf(kInputs, L"GlobalPeakPercentage");
  static constexpr InputId kDeviation = InputOf(kInputs, L"PeriodDeviation");
  static constexpr InputId kMaxF0 = InputOf(kInputs, L"MaxF0");
  static constexpr InputId kCandidates = InputOf(kInputs, L"MaxCorrCandidates");
  static constexpr InputId kThreshold = InputOf(kInputs, L"CorrSearchThreshold");
  static constexpr OutputId kFrames = OutputOf(kOutputs, L"NFrames");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  void ReadF0Table();
  bool NextVoicedSegment(int& row, int* pFirst, int* pLast) const;
  bool InterpolateF0(int first, int last, double time, double* pF0) const;
  bool FindFrame(int sample, int* pRow, int* pNext) const;
  bool F0AtSample(int sample, double* pF0) const;
  int FirstMark(double middle, double f0) const;
  int ClimbToPeak(int p) const;
  int FindCorrPeaks(int from, int to);
  bool ChoosePeriod(int& position, bool bLeft, int nPeaks);
  enum class EWalk { kEnded, kNoCandidate, kFailed };
  EWalk Walk(int& mark, bool bLeft, int bound, double f0);
  void MarkStretch(int first, int last);
  void FilterSignal();
  void InterpolateMarks();
  bool WriteMarks();
  double Sample(int i) const { return m_original[static_cast<size_t>(i)]; }

  ItemShare<CShellTable> m_f0Table, m_periodTable;
  platform::LargeVector<double> m_original;  // the recording
  std::vector<double> m_signal;              // the copy the walk follows
  CFirFilter m_filter;                       // the low pass the copy may go through
  std::vector<double> m_filtered;            // the copy through it, before its delay is taken out
  int m_rate = 0, m_length = 0;
  double m_deltaT = 0.0, m_deviation = 0.1, m_threshold = 0.75;
  bool m_bInterpolate = false, m_bFilter = false;
  int m_nMaxCandidates = 10;
  int m_nFirstCentre = 0, m_nLastCentre = 0;
  // The pitch track of the step: F0 and centre sample of each frame.
  std::vector<double> m_f0, m_centres;
  std::vector<SPeak> m_peaks;
  std::vector<double> m_correlation;
  std::vector<SMark> m_marks;
  std::vector<double> m_rows;  // the table's numbers: position, value and run code of each mark
  bool m_bFailed = false;
};

bool PeriodsAtom::Setup() {
  if (IsTrial()) return true;
  SWholeSignal signal;
  if (!ReadWholeSignal(*this, Value(kWave), signal))
    return Refuse(L"{} names no readable WAVE item of one channel", kWave);
  m_rate = static_cast<int>(std::min(signal.m_dRate, 1e9));
  if (m_rate < 1) return Refuse(L"{} has no sampling rate", kWave);
  m_original = std::move(signal.m_samples);
  m_length = static_cast<int>(m_original.size());
  if (!m_f0Table.Take(*this, Value(kF0Table))) return Refuse(L"{} names no extended TABLE item", kF0Table);
  if (!m_f0Table->AreFieldsNumeric(0, 2)) return Refuse(L"the fields 0 and 1 of {} are not both numeric", kF0Table);
  if (!m_periodTable.Take(*this, Value(kPeriodTable)))
    return Refuse(L"{} names no extended TABLE item", kPeriodTable);
  if (!m_periodTable->AreFieldsNumeric(0, 3))
    return Refuse(L"the fields 0 to 2 of {} are not all numeric", kPeriodTable);
  m_deltaT = Number(kDeltaT);
  if (!(m_deltaT > 0.0)) return Refuse(L"{} is no number above 0", kDeltaT);
  m_bInterpolate = Number(kInterpolate) != 0.0;
  // Without a low pass to be had (MaxF0 not above 0) the walk follows the recording.
  m_bFilter = Number(kFilter) != 0.0 && m_filter.Design(0.0, Number(kMaxF0) / m_rate, 32);
  if (m_bFilter) m_filtered.resize(m_original.size());
  // Checked as the circuits expect, though the choice of a period weighs its
  // candidates by CorrSearchThreshold alone.
  const double peakPercentage = Number(kPeakPercentage);
  if (!(peakPercentage > 0.0 && peakPercentage < 1.0))
    return Refuse(L"{} is no number between 0 and 1", kPeakPercentage);
  m_deviation = Number(kDeviation);
  if (!(m_deviation < 1.0)) return Refuse(L"{} is no number from 0 to below 1", kDeviation);
  m_nMaxCandidates = Integer(kCandidates);
  m_threshold = Number(kThreshold);
  // A window holds fewer peaks than half its lags, and no lag reaches past the recording.
  m_peaks.assign(static_cast<size_t>(std::min(m_nMaxCandidates, m_length / 2 + 1)), SPeak{});
  m_signal.resize(m_original.size());
  ShapeScalar(kFrames, m_f0Table->GetEntryCount());
  return true;
}

void PeriodsAtom::ReadF0Table() {
  CTableLock lock(*m_f0Table, *GetOwner());
  const CShellTable& table = *m_f0Table;
  const auto n = static_cast<size_t>(std::max(table.GetRowCount(), 0));
  m_f0.assign(n, 0.0);
  m_centres.assign(n, 0.0);
  for (size_t r = 0; r < n; ++r) {
    double position = 1.0;
    table.GetCellNumber(static_cast<int>(r), 0, &m_f0[r]);
    table.GetCellNumber(static_cast<int>(r), 1, &position);
    if (!std::isfinite(m_f0[r]) || m_f0[r] < 0.0) m_f0[r] = 0.0;
    // A position that is not a number (a mark table written back over the
    // track) reads as a cell that holds none; the walk indexes by it.
    if (std::isnan(position)) position = 1.0;
    m_centres[r] = std::clamp(position - 1.0, 0.0, std::max(0.0, m_length - 1.0));
  }
}

// The next run of voiced frames from row on: its first and last frame.
bool PeriodsAtom::NextVoicedSegment(int& row, int* pFirst, int* pLast) const {
  const auto n = static_cast<int>(m_f0.size());
  while (row < n && m_f0[static_cast<size_t>(row)] == 0.0) ++row;
  *pFirst = row;
  while (row < n && m_f0[static_cast<size_t>(row)] != 0.0) ++row;
  *pLast = row - 1;
  return *pFirst < n && *pFirst <= *pLast;
}

// The F0 at a time, interpolated between the frames around it; before the
// first frame the first frame's, after the last the last frame's. False
// when a frame around it is unvoiced.
bool PeriodsAtom::InterpolateF0(int first, int last, double time, double* pF0) const {
  if (first >= last) {
    *pF0 = m_f0[static_cast<size_t>(first)];
    return true;
  }
  const size_t n = m_f0.size();
  size_t k = 0;
  while (k < n && m_centres[k] / m_rate < time) ++k;
  if (k == 0 || k == n) {
    *pF0 = m_f0[k == 0 ? 0 : n - 1];
    return *pF0 != 0.0;
  }
  const double f0 = m_f0[k - 1], f1 = m_f0[k];
  if (f0 == 0.0 || f1 == 0.0) return false;
  const double t0 = m_centres[k - 1] / m_rate, t1 = m_centres[k] / m_rate;
  *pF0 = t1 > t0 ? f0 + (f1 - f0) * (time - t0) / (t1 - t0) : f0;
  return true;
}

bool PeriodsAtom::FindFrame(int sample, int* pRow, int* pNext) const {
  const int n = static_cast<int>(m_centres.size());
  if (sample < 0 || n == 0 || sample > static_cast<int>(m_centres.back())) return false;
  for (int k = 0; k < n; ++k) {
    const int centre = static_cast<int>(m_centres[static_cast<size_t>(k)]);
    if (centre == sample) {
      *pRow = *pNext = k;
      return true;
    }
    if (k + 1 < n && centre < sample && sample < static_cast<int>(m_centres[static_cast<size_t>(k) + 1])) {
      *pRow = k;
      *pNext = k + 1;
      return true;
    }
  }
  return false;
}

// The F0 at a sample, interpolated in position between its two frames.
bool PeriodsAtom::F0AtSample(int sample, double* pF0) const {
  int row = 0, next = 0;
  if (!FindFrame(sample, &row, &next)) return false;
  const double c0 = m_centres[static_cast<size_t>(row)], c1 = m_centres[static_cast<size_t>(next)];
  const double f0 = m_f0[static_cast<size_t>(row)], f1 = m_f0[static_cast<size_t>(next)];
  *pF0 = row == next || c1 <= c0 ? f0 : f0 + (f1 - f0) * (sample - c0) / (c1 - c0);
  return true;
}

// The sample of the largest magnitude within one period around the middle,
// refined by a parabola and rounded.
int PeriodsAtom::FirstMark(double middle, double f0) const {
  const int lo = static_cast<int>(std::clamp(std::floor(m_rate * (middle - 0.5 / f0)), 0.0, m_length - 1.0));
  const int hi = static_cast<int>(std::clamp(std::ceil(m_rate * (middle + 0.5 / f0)), 0.0, m_length - 1.0));
  int best = lo;
  for (int i = lo; i <= hi; ++i)
    if (std::fabs(m_signal[static_cast<size_t>(i)]) > std::fabs(m_signal[static_cast<size_t>(best)])) best = i;
  if (best < 1 || best > m_length - 2) return best;
  double offset = 0.0, value = 0.0;
  const auto b = static_cast<size_t>(best);
  InterpolateParabola(m_signal[b - 1], m_signal[b], m_signal[b + 1], &offset, &value);
  return std::clamp(static_cast<int>(std::lround(best + offset)), 0, m_length - 1);
}

// The nearest local maximum of the signal's magnitude from p.
int PeriodsAtom::ClimbToPeak(int p) const {
  auto mag = [&](int i) { return std::fabs(m_signal[static_cast<size_t>(i)]); };
  if (m_length < 3) return p;
  int k = p;
  if (p > 0 && p < m_length - 1) k = mag(p + 1) >= mag(p - 1) ? p + 1 : p - 1;
  for (;;) {
    if (k <= 0 || k >= m_length - 1 || std::max(mag(k - 1), mag(k + 1)) <= mag(k)) return k;
    if (mag(k - 1) > mag(k)) {
      while (k > 0 && mag(k - 1) > mag(k)) --k;
    } else {
      while (k < m_length - 1 && mag(k + 1) > mag(k)) ++k;
    }
  }
}

// The strict local maxima of the correlation over the lags from .. to - 2,
// the strongest MaxCorrCandidates kept; without any, the lag `to` alone.
int PeriodsAtom::FindCorrPeaks(int from, int to) {
  int count = 0;
  for (int i = std::max(from, 1); i <= to - 2; ++i) {
    const double c = m_correlation[static_cast<size_t>(i)];
    if (!(m_correlation[static_cast<size_t>(i) - 1] < c && c > m_correlation[static_cast<size_t>(i) + 1])) continue;
    if (count < static_cast<int>(m_peaks.size())) {
      m_peaks[static_cast<size_t>(count++)] = {i, c + 1.0};
      continue;
    }
    auto weakest = std::min_element(m_peaks.begin(), m_peaks.end(),
                                    [](const SPeak& a, const SPeak& b) { return a.m_dValue < b.m_dValue; });
    if (weakest->m_dValue < c + 1.0) *weakest = {i, c + 1.0};
  }
  if (count == 0) m_peaks[static_cast<size_t>(count++)] = {to, 1.0};
  return count;
}

// Moves the position by the lag of the best peak; a weaker peak whose
// period agrees better with the track takes its place while it reaches
// CorrSearchThreshold times the best one's weight.
bool PeriodsAtom::ChoosePeriod(int& position, bool bLeft, int nPeaks) {
  const auto peaks = std::span<SPeak>(m_peaks).first(static_cast<size_t>(nPeaks));
  auto strongest = [&] {
    return std::max_element(peaks.begin(), peaks.end(),
                            [](const SPeak& a, const SPeak& b) { return a.m_dValue < b.m_dValue; });
  };
  auto best = strongest();
  SPeak chosen = *best;
  if (nPeaks > 1) {
    *best = SPeak{};
    auto candidateF0 = [&](int lag, double* pF0) {
      const int at = bLeft ? std::max(position - lag, m_nFirstCentre) : std::min(position + lag, m_nLastCentre);
      return F0AtSample(at, pF0);
    };
    for (int n = 0; n < m_nMaxCandidates; ++n) {
      auto other = strongest();
      if (other->m_dValue <= 0.0 || chosen.m_dValue * m_threshold > other->m_dValue) break;
      double f0 = 0.0, f1 = 0.0;
      if (!candidateF0(chosen.m_nLag, &f0) || !candidateF0(other->m_nLag, &f1)) return false;
      const double e0 = std::fabs(f0 - static_cast<double>(m_rate) / chosen.m_nLag) / chosen.m_dValue;
      const double e1 = std::fabs(f1 - static_cast<double>(m_rate) / other->m_nLag) / other->m_dValue;
      if (e0 < e1) break;
      chosen = *other;
      *other = SPeak{};
    }
  }
  if (chosen.m_nLag == 0) return false;
  position += bLeft ? -chosen.m_nLag : chosen.m_nLag;
  return true;
}

// Walks from the mark period by period until a mark passes the bound,
// appending each mark on the way.
PeriodsAtom::EWalk PeriodsAtom::Walk(int& mark, bool bLeft, int bound, double f0) {
  while (bLeft ? mark >= bound : mark < bound) {
    const double shortest = bLeft ? 1.0 / (1.0 + m_deviation) : 1.0 - m_deviation;
    const double longest = bLeft ? 1.0 / (1.0 - m_deviation) : 1.0 + m_deviation;
    const int pMin = std::max(1, static_cast<int>(m_rate * shortest / f0 + 0.5));
    const int pMax = static_cast<int>(std::min(m_rate * longest / f0 + 0.5, 1e8));
    // Two of the longest periods beside the mark, within the signal: every
    // lag searched compares at least one whole period.
    const int first = bLeft ? std::max(0, mark - 2 * pMax) : mark;
    const int end = bLeft ? mark : static_cast<int>(std::min<int64_t>(m_length, int64_t{mark} + 2 * pMax));
    const int to = std::min(pMax, end - first - 1);
    if (to < pMin) return EWalk::kNoCandidate;
    m_correlation.resize(static_cast<size_t>(to) + 1);
    NormalizedAutocorrelation(&m_signal[static_cast<size_t>(first)], end - first, m_correlation);
    int next = mark;
    if (!ChoosePeriod(next, bLeft, FindCorrPeaks(pMin, to))) return EWalk::kFailed;
    next = ClimbToPeak(std::clamp(next, 0, m_length - 1));
    // A snap back onto the mark or behind it would walk in place.
    if (bLeft ? next >= mark : next <= mark) return EWalk::kEnded;
    f0 = static_cast<double>(m_rate) / std::abs(next - mark);
    mark = next;
    if (bLeft ? mark < bound : mark > bound) return EWalk::kEnded;
    m_marks.push_back({static_cast<double>(mark), Sample(mark), kRunInner});
  }
  return EWalk::kEnded;
}

// The marks of the voiced frames first .. last.
void PeriodsAtom::MarkStretch(int first, int last) {
  const double c0 = m_centres[static_cast<size_t>(first)], c1 = m_centres[static_cast<size_t>(last)];
  const int begin = static_cast<int>(c0), end = static_cast<int>(c1);
  double f0 = 0.0;
  if (!InterpolateF0(first, last, (c0 + c1) / (2.0 * m_rate), &f0) || !(f0 > 0.0)) return;
  int mark = FirstMark((c0 + c1) / (2.0 * m_rate), f0);
  F0AtSample(std::clamp(mark, m_nFirstCentre, m_nLastCentre), &f0);
  mark = ClimbToPeak(mark);
  const size_t firstMark = m_marks.size();
  m_marks.push_back({static_cast<double>(mark), Sample(mark), kRunInner});
  // Each walk appends its marks outwards: its last one ends the run on its side.
  size_t leftmost = firstMark, rightmost = firstMark;
  for (bool bLeft : {true, false}) {
    const size_t before = m_marks.size();
    int at = mark;
    const EWalk walk = Walk(at, bLeft, bLeft ? begin : end, f0);
    if (walk == EWalk::kFailed) {
      m_bFailed = true;
      return;
    }
    if (walk == EWalk::kNoCandidate) {
      platform::ShowMessageUnattended(L"nCandidates is 0!", L"", platform::MB_OK);
      platform::ShowMessageUnattended(bLeft ? L"No candidate found to the left!" : L"No candidate found to the right!",
                                      L"", platform::MB_OK);
    }
    if (m_marks.size() > before) (bLeft ? leftmost : rightmost) = m_marks.size() - 1;
  }
  if (leftmost == rightmost) {
    m_marks[firstMark].m_nRun = kRunAlone;
    return;
  }
  m_marks[leftmost].m_nRun = kRunFirst;
  m_marks[rightmost].m_nRun = kRunLast;
}

// The low pass at MaxF0 over a copy of the recording, its delay taken out,
// from a delay line of zeros at every step.
void PeriodsAtom::FilterSignal() {
  m_filter.ClearDelayLine();
  m_filter.Process(m_original.data(), m_filtered.data(), m_length);
  const int taps = m_filter.GetLength();
  for (int i = 0; i < m_length; ++i)
    m_signal[static_cast<size_t>(i)] = i < m_length - taps ? m_filtered[static_cast<size_t>(i + taps / 2)] : 0.0;
}

void PeriodsAtom::InterpolateMarks() {
  for (SMark& mark : m_marks) {
    const auto s = static_cast<int>(mark.m_dSample);
    if (s < 1 || s > m_length - 2) continue;
    double offset = 0.0;
    InterpolateParabola(Sample(s - 1), Sample(s), Sample(s + 1), &offset, &mark.m_dValue);
    mark.m_dSample = s + offset;
  }
}

bool PeriodsAtom::WriteMarks() {
  m_rows.resize(3 * m_marks.size());
  for (size_t i = 0; i < m_marks.size(); ++i) {
    const SMark& mark = m_marks[i];
    m_rows[3 * i] = mark.m_dSample + 1.0;
    m_rows[3 * i + 1] = mark.m_dValue;
    m_rows[3 * i + 2] = mark.m_nRun;
  }
  return ReplaceRows(*m_periodTable, static_cast<int32_t>(m_marks.size()), 3, m_rows);
}

bool PeriodsAtom::Compute() {
  ReadF0Table();
  m_marks.clear();
  m_bFailed = false;
  if (m_bFilter) {
    FilterSignal();
  } else {
    std::copy(m_original.begin(), m_original.end(), m_signal.begin());
  }
  if (!m_f0.empty() && m_length > 0) {
    m_nFirstCentre = static_cast<int>(m_centres.front());
    m_nLastCentre = static_cast<int>(m_centres.back());
    int row = 0, first = 0, last = 0;
    while (!m_bFailed && NextVoicedSegment(row, &first, &last)) MarkStretch(first, last);
  }
  if (!m_bFailed) {
    std::sort(m_marks.begin(), m_marks.end(), [](const SMark& a, const SMark& b) { return a.m_dSample < b.m_dSample; });
    if (m_bInterpolate) InterpolateMarks();
  }
  const bool bWritten = WriteMarks();
  if (m_bFailed) return Fail(L"GoToNextExtremumPosition() failed");
  WriteScalar(Out(kFrames), static_cast<double>(m_marks.size()));
  return bWritten || Fail(L"add/set table entry failed");
}

}  // namespace

void RegisterPeriodsAtom() { RegisterAtom<PeriodsAtom>(); }
