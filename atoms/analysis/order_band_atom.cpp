// ORDERSP3: how much of a machine's tonal content lies on chosen orders of
// its rotation. Like ORDERSP2 it tracks the rotation from a tacho
// recording; each cycle it finds the tonal peaks of one frame of the signal
// with their excess over masking and sorts them into bands around the
// orders OX (RESULT, one row per frame). After the last frame the rows are
// smoothed over time and each frame's order share of the excess computed;
// a segment table (SEGLIST) then gets per segment the speed range (RPM) and
// a score beside its reference scores (SCORE), and a speed step DR of 100
// rpm or more divides the run into steps scored alike (BW).

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <span>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/order_recording.h"
#include "dsp/numeric/window_sum.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"
#include "spu/output_write.h"

namespace {

// An excess of -6 dB stands for no excess at all: Conclude adds 6 to it, so a frame with nothing
// on the orders gets a share of 0.
constexpr double kLevelFloor = -100.0, kExcessFloor = -6.0;
// Peaks above this are not rated (they still mask those below).
constexpr double kRatedLimit = 16000.0;
// RESULT's columns before the order bands.
enum EColumn { kTotal, kOutLevel, kOutPeak, kInLevel, kOutExcess, kOutPeakExcess, kInExcess, kShare, kBands };

// 10 log10(v), at least floor; floor for v too small for a float.
double Clamped(double v, double floor) { return v > FLT_MIN ? std::max(10.0 * std::log10(v), floor) : floor; }

// x[k] becomes the mean of x over max(k - w, 0) to min(k + w, n) (the end
// left out); a half width of 0 leaves x as it is.
void MovingAverageInPlace(double* x, int n, int w, std::vector<double>& buffer) {
  // The means go to a buffer first, because a window still needs values of x that writing in place
  // would have replaced. With w = 1, x[k] becomes the mean of x[k - 1] and x[k], and x[0] stays.
  if (w < 1 || n < 1) return;
  buffer.resize(static_cast<size_t>(n));
  WindowMeans(x, n, w, w - 1, 1, buffer.data(), n);
  std::copy(buffer.begin(), buffer.end(), x);
}

// Setup tracks the rotation of the whole recording at once, so the number of frames is known
// before the first cycle. Each Compute then handles one frame, and the one that handles the last
// frame also runs Conclude; later cycles change nothing.
class OrderSp3Atom : public AtomOf<OrderSp3Atom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"WSIG", EInputKind::kText, L"name of the mono WAVE item of the signal"},
      {L"WROT", EInputKind::kText, L"name of the mono WAVE item of the tacho, as long as WSIG and at its rate"},
      // The frame length, a quarter of a second by default.
      {L"L", EInputKind::kInteger, kByAtom, 128.0, kLargestCount, {}, L"is no integer of 128 to 16777216",
       L"frame length of the rotation analysis in samples, 128 or more; none: a quarter of a second"},
      {L"TO", EInputKind::kNumber, 1.0, 1.0, L"tacho pulses per revolution"},
      {L"OX", EInputKind::kNumeric, L"the orders rated, a number or a vector of them"},
      {L"OB", EInputKind::kNumber, 1.0, 0.2, L"width of the band around each order, in orders (0.2 or more)"},
      {L"MAXDOWN", EInputKind::kNumber, 80.0, 40.0, L"masking range in dB, 40 or more"},
      // A SEGLIST that is no text means no segment table.
      SInputDecl{L"SEGLIST", EInputKind::kText, kByAtom,
                 L"name of a TABLE item of numbers, a row per segment: first sample, last sample, reference scores; "
                 L"none: no SCORE or RPM"}
          .ReadsUnreadableAs(0.0),
      // Read at the end: a speed step of 100 or more writes BW; a DR that is
      // no number reads 0, which writes no BW.
      SInputDecl{L"DR", EInputKind::kNumber, 0.0,
                 L"speed step in rpm, 100 or more, that divides the run into steps for BW; less: no BW"}
          .ReadsUnreadableAs(0.0)};
  static constexpr SOutputDecl kOutputs[] = {
      {L"FRQ", L"rotation frequency of each frame in revolutions per second, known at preparation"},
      {L"RESULT",
       L"a row per frame: total level, level sum and highest level of the tonal peaks outside the order bands, "
       L"level sum inside, excess sum and highest excess outside, excess sum inside, order share of the excess "
       L"(after the last frame), then the excess sum of each order's band"},
      {L"SCORE", L"a row per segment: the computed score, then the table's reference scores"},
      {L"RPM", L"a row per segment: lowest and highest speed in rpm"},
      {L"BW", L"two rows per speed step: start and end time in s, speed at start and end in rpm, score"}};
  static constexpr SAtomDescription kDescription{
      L"ORDERSP3", kInputs, kOutputs,
      L"how much of a machine's tonal content lies on chosen orders of its rotation"};
  static constexpr InputId kWsig = InputOf(kInputs, L"WSIG");
  static constexpr InputId kWrot = InputOf(kInputs, L"WROT");
  static constexpr InputId kL = InputOf(kInputs, L"L");
  static constexpr InputId kTo = InputOf(kInputs, L"TO");
  static constexpr InputId kOx = InputOf(kInputs, L"OX");
  static constexpr InputId kOb = InputOf(kInputs, L"OB");
  static constexpr InputId kMaxDown = InputOf(kInputs, L"MAXDOWN");
  static constexpr InputId kSegList = InputOf(kInputs, L"SEGLIST");
  static constexpr InputId kDr = InputOf(kInputs, L"DR");
  static constexpr OutputId kFrq = OutputOf(kOutputs, L"FRQ");
  static constexpr OutputId kResult = OutputOf(kOutputs, L"RESULT");
  static constexpr OutputId kScore = OutputOf(kOutputs, L"SCORE");
  static constexpr OutputId kRpm = OutputOf(kOutputs, L"RPM");
  static constexpr OutputId kBw = OutputOf(kOutputs, L"BW");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  // Fills r, a row of kBands values plus one per order, from m_levels for a frame turning at f
  // revolutions per second.
  void AnalyseFrame(double f, double* r);
  // After the last frame: smoothing, order shares, segments and steps.
  bool Conclude();
  // The frames of a segment row; false when it holds none.
  bool GetSegmentFrames(int row, int64_t* pFirst, int64_t* pCount) const;
  // Here and in WriteSpeedSteps, shares holds one order share per frame and is indexed like
  // m_track.
  void WriteSegments(const double* shares);
  void WriteSpeedSteps(double dr, const double* shares);

  ItemShare<CShellWave> m_signalItem;
  ItemShare<CShellTable> m_segments;
  bool m_bSegments = false;
  CWaveFrames m_signal;
  CLevelSpectrum m_spectrum;
  // m_track holds the rotation frequency of each frame, and its size is the number of frames
  // everywhere in this class. m_lows and m_highs are the band edges in Hz of the current frame,
  // m_row is one row of RESULT and m_buffer is scratch space for the smoothing.
  std::vector<double> m_track, m_levels, m_orders, m_lows, m_highs, m_row, m_buffer;
  std::vector<STonalPeak> m_peaks;
  double m_fs = 1.0, m_df = 1.0, m_bandWidth = 1.0, m_maskingRange = 80.0;
  int32_t m_nL = 128;
  size_t m_nFrame = 0;
};

bool OrderSp3Atom::Setup() {
  // A trial ends before any item is taken, so the members below are not set up by it.
  if (IsTrial()) return true;
  ItemShare<CShellWave> tachoItem;
  if (!TakeRecordingAndTacho(*this, {kWsig, Value(kWsig)}, {kWrot, Value(kWrot)}, m_signalItem, tachoItem))
    return false;
  m_fs = m_signalItem.Stream().GetSamplingRate();
  // The default depends on the sampling rate, so the range is tested again after it: 8000 Hz gives
  // 2000 samples, but 400 Hz gives 100 and is refused.
  m_nL = IntegerOr(kL, static_cast<int32_t>(SaturatedTrunc(m_fs * 0.25)));
  if (m_nL < 128 || m_nL > 1 << 24) return Refuse(L"{} is no integer of 128 to 16777216", kL);
  const std::span<const double> orders = ElementsOf(*Value(kOx));
  m_orders.assign(orders.begin(), orders.end());
  const size_t nOrders = m_orders.size();
  m_bandWidth = Number(kOb);
  m_maskingRange = Number(kMaxDown);
  // Cleared first, so that a repeated preparation without SEGLIST does not go on using the table
  // of the one before.
  m_bSegments = false;
  m_segments.Release();
  if (const CShellData* pList = Value(kSegList); pList && pList->GetType() == CShellData::TypeString) {
    if (!m_segments.Take(*this, pList, ETableKind::kParameter))
      return Refuse(L"{} names no parameter TABLE item", kSegList);
    const int nFields = m_segments->GetFieldCount(false);
    // Three fields are the least that make sense of a row: first sample, last sample and one
    // reference score.
    if (nFields < 3 || m_segments->GetEntryCount() < 2 || !m_segments->AreFieldsNumeric(0, nFields))
      return Refuse(L"{} is no table of numbers with 3 fields and 2 entries or more", kSegList);
    m_bSegments = true;
  }

  CWaveFrames tachoFrames;
  double slowest = 0.0;
  if (!tachoFrames.Open(tachoItem, CWaveStream::kRead, kRecordingBlockFrames) ||
      !TrackRotationRate(tachoFrames, m_fs, Number(kTo), m_nL, m_track, &slowest))
    return Refuse(L"{} cannot be read", kWrot);
  // Half the band width resolved at the slowest frame.
  double n = m_nL;
  // At 8000 Hz, a slowest frame of 5 revolutions per second and OB = 1, half a band is 2.5 Hz and
  // n becomes at least 3200 samples. A slowest rate of 0 would divide by zero, so L then stands
  // alone.
  if (slowest > 0.0) n = std::max(n, std::trunc(m_fs / (slowest * m_bandWidth * 0.5)));
  const int nFft = OrderTransformLength(n, m_fs);
  if (nFft < 4) return Fail(L"the sampling rate leaves a transform of fewer than 4 samples");
  m_df = m_fs / nFft;
  m_spectrum.Init(nFft);
  // The buffers are sized here for the spectrum and the number of orders; AnalyseFrame indexes
  // them without further checks.
  m_levels.assign(static_cast<size_t>(m_spectrum.Bins()), 0.0);
  m_peaks.reserve(m_levels.size());
  m_lows.assign(nOrders, 0.0);
  m_highs.assign(nOrders, 0.0);
  m_row.assign(nOrders + kBands, 0.0);
  m_buffer.reserve(m_track.size() + 1);

  const std::span<double> frq = ShapeVector(kFrq, static_cast<int32_t>(m_track.size()));
  // Copies as many values as the shaped output holds, so an empty span copies nothing.
  std::copy(m_track.begin(), m_track.begin() + static_cast<ptrdiff_t>(frq.size()), frq.begin());
  const int32_t nFrames = static_cast<int32_t>(m_track.size());
  // With no frames RESULT is left unshaped; Compute then returns before it would write a row.
  if (nFrames > 0 && !ShapeMatrix(kResult, nFrames, static_cast<int32_t>(nOrders) + kBands))
    return Refuse(L"{} cannot be shaped", kResult);
  if (m_bSegments) {
    const int32_t nEntries = m_segments->GetEntryCount();
    // SCORE has one column fewer than the table, since the computed score replaces the two sample
    // columns: 4 fields give 3 columns.
    if (!ShapeMatrix(kScore, nEntries, m_segments->GetFieldCount(false) - 1) || !ShapeMatrix(kRpm, nEntries, 2))
      return Refuse(L"{} or {} cannot be shaped", kScore, kRpm);
  }
  if (!m_signal.Open(m_signalItem, CWaveStream::kRead, kRecordingBlockFrames))
    return Refuse(L"{} cannot be read", kWsig);
  m_nFrame = 0;
  return true;
}

// Sums are built up as powers and turned into dB at the end, because levels in dB cannot be added.
// The band edges are computed anew for each frame, as they move with the rotation.
void OrderSp3Atom::AnalyseFrame(double f, double* r) {
  const int nBins = static_cast<int>(m_levels.size());
  // OB is a width in orders, so the band widens with speed: at 10 revolutions per second and OB =
  // 1, order 2 covers 15 to 25 Hz.
  const double width = f * m_bandWidth;
  for (size_t i = 0; i < m_orders.size(); ++i) {
    m_lows[i] = m_orders[i] * f - width / 2;
    m_highs[i] = m_lows[i] + width;
  }
  double total = 0.0;
  // The two lowest and the two highest bins are left out of the total.
  for (int k = 2; k <= nBins - 3; ++k) total += std::pow(10.0, m_levels[static_cast<size_t>(k)] / 10.0);
  r[kTotal] = 10.0 * std::log10(total);
  FindTonalPeaks(m_levels.data(), nBins, m_df, kRatedLimit, m_maskingRange, m_peaks);
  std::fill(r + kBands, r + kBands + m_orders.size(), 0.0);
  double inP = 0.0, inE = 0.0, outP = 0.0, outE = 0.0, outLevel = 0.0, outExcess = 0.0;
  int nOutside = 0;
  for (const STonalPeak& peak : m_peaks) {
    const double p = std::pow(10.0, peak.m_dLevel / 10.0), e = std::pow(10.0, peak.m_dExcess / 10.0);
    // The first band of the list that holds the peak, edges included.
    size_t i = 0;
    while (i < m_orders.size() && !(peak.m_dFrequency >= m_lows[i] && peak.m_dFrequency <= m_highs[i])) ++i;
    if (i < m_orders.size()) {
      // The band columns hold linear sums until the last loop of this method converts them.
      r[kBands + i] += e;
      inP += p;
      inE += e;
    } else {
      outP += p;
      outE += e;
      // The first outside peak is taken whatever its level. Levels may be negative, so comparing
      // with the initial 0 would lose them: peaks of -20 and -35 dB must give -20.
      if (nOutside == 0 || peak.m_dLevel > outLevel) outLevel = peak.m_dLevel;
      if (nOutside == 0 || e > outExcess) outExcess = e;
      ++nOutside;
    }
  }
  if (nOutside == 0) {
    r[kOutLevel] = r[kOutPeak] = kLevelFloor;
    r[kOutExcess] = r[kOutPeakExcess] = kExcessFloor;
  } else {
    r[kOutLevel] = Clamped(outP, kLevelFloor);
    // outLevel is already in dB and needs just the floor, whereas outExcess is linear and goes
    // through Clamped.
    r[kOutPeak] = std::max(outLevel, kLevelFloor);
    r[kOutExcess] = Clamped(outE, kExcessFloor);
    r[kOutPeakExcess] = Clamped(outExcess, kExcessFloor);
  }
  r[kInLevel] = inP > 0.0 ? Clamped(inP, kLevelFloor) : kLevelFloor;
  r[kInExcess] = inP > 0.0 ? Clamped(inE, kExcessFloor) : kExcessFloor;
  // Held at 0 until Conclude, since the share is computed from smoothed columns.
  r[kShare] = 0.0;
  // A band without a peak still holds 0 here, which Clamped turns into -6.
  for (size_t i = 0; i < m_orders.size(); ++i) r[kBands + i] = Clamped(r[kBands + i], kExcessFloor);
}

// With L = 1024 the hop is 512, so samples 0 to 8000 give first = 0 and count = 15 - 0 + 1 = 16.
// Both results are written even when the answer is false: samples 40000 to 50000 in a run of 61
// frames give first = 78 and count = -17, so callers must test the answer before using them.
bool OrderSp3Atom::GetSegmentFrames(int row, int64_t* pFirst, int64_t* pCount) const {
  const double hop = m_nL / 2;
  double begin = 0.0, end = 0.0;
  m_segments->GetCellNumber(row, 0, &begin);
  m_segments->GetCellNumber(row, 1, &end);
  // A segment that begins before the recording is clipped to its start.
  const int64_t frames = static_cast<int64_t>(m_track.size());
  *pFirst = static_cast<int64_t>(std::max(SaturatedTrunc(begin / hop), 0.0));
  *pCount = static_cast<int64_t>(SaturatedTrunc(end / hop)) - *pFirst + 1;
  if (*pFirst + *pCount > frames) *pCount = frames - *pFirst;
  return *pFirst < frames && *pCount >= 1;
}

void OrderSp3Atom::WriteSegments(const double* shares) {
  // The table is read cell by cell below, so the lock is held until the method returns.
  CTableLock lock(*m_segments, *GetOwner());
  const int nEntries = m_segments->GetEntryCount(), nFields = m_segments->GetFieldCount(false);
  CShellData& rpm = Out(kRpm);
  CShellData& score = Out(kScore);
  if (!WriteMatrix(rpm, nEntries, 2) || !WriteMatrix(score, nEntries, nFields - 1)) return;
  const std::span<double> lows = WriteColumn(rpm, 0, nEntries), highs = WriteColumn(rpm, 1, nEntries);
  const std::span<double> scores = WriteColumn(score, 0, nEntries);
  if (lows.empty() || highs.empty() || scores.empty()) return;
  for (int r = 0; r < nEntries; ++r) {
    const auto row = static_cast<size_t>(r);
    int64_t first = 0, count = 0;
    // A segment without frames keeps its row, with 0 for both speeds and the computed score, so
    // the rows of SCORE and RPM stay in step with the table.
    const bool bValid = GetSegmentFrames(r, &first, &count);
    double lo = 0.0, hi = 0.0, sum = 0.0;
    if (bValid) {
      const auto begin = m_track.begin() + first;
      const auto [mn, mx] = std::minmax_element(begin, begin + count);
      lo = 60.0 * *mn;
      hi = 60.0 * *mx;
      // The share enters squared, so the score falls slowly at first: a steady share of 0.5 adds
      // 0.75 per frame and scores 1 + 9 x 0.75 = 7.75, while a share of 0.9 scores 2.71.
      for (int64_t j = first; j < first + count; ++j) sum += 1.0 - shares[j] * shares[j];
    }
    lows[row] = lo;
    highs[row] = hi;
    // 1 when the excess all lies on the orders, 10 when none of it does.
    scores[row] = bValid ? 1.0 + 9.0 * sum / static_cast<double>(count) : 0.0;
    // The reference scores; those not above 0 take the mean of the others.
    double positive = 0.0;
    int nPositive = 0;
    for (int f = 2; f < nFields; ++f) {
      // Field f of the table goes to column f - 1, as column 0 holds the computed score.
      const std::span<double> reference = WriteColumn(score, f - 1, nEntries);
      if (reference.empty()) return;
      double v = 0.0;
      m_segments->GetCellNumber(r, f, &v);
      reference[row] = v;
      if (v > 0.0) {
        positive += v;
        ++nPositive;
      }
    }
    // The mean is fixed before this pass, so filled-in values do not shift it: references 4, 0 and
    // 2 become 4, 3 and 2. A row with no positive reference keeps its values as they are.
    if (nPositive > 0)
      for (int f = 2; f < nFields; ++f)
        if (double& v = WriteColumn(score, f - 1, nEntries)[row]; !(v > 0.0)) v = positive / nPositive;
  }
}

// Needs at least one frame, for the minimum and for shares[0]; Conclude is reached after a frame
// has been analysed, which ensures that. Frames that start a step are marked first, then one pass
// over the run writes two rows per step.
void OrderSp3Atom::WriteSpeedSteps(double dr, const double* shares) {
  const int64_t n = static_cast<int64_t>(m_track.size());
  const std::vector<double>& frq = m_track;
  const double step = dr / 60.0, hop = (m_nL / 2) / m_fs;
  const int64_t nMin = std::min_element(frq.begin(), frq.end()) - frq.begin();
  // Takes the next multiple of 50 above the slowest rate, less one step. With DR = 300 the step is
  // 5 revolutions per second, so a slowest rate of 10 gives 50 - 5 = 45 and one of 60 gives 100 -
  // 5 = 95.
  const double t0 = 50.0 * (1.0 - std::trunc(-0.02 * frq[static_cast<size_t>(nMin)])) - step;
  std::vector<uint8_t> marks(static_cast<size_t>(n), 0);
  double t = t0;
  for (int64_t k = nMin; k >= 1; --k) {
    marks[static_cast<size_t>(k)] = 0;
    if (frq[static_cast<size_t>(k)] < t) {
      t -= step;
      marks[static_cast<size_t>(k)] = 1;
    }
  }
  t = t0;
  for (int64_t k = nMin; k < n; ++k) {
    marks[static_cast<size_t>(k)] = 0;
    if (frq[static_cast<size_t>(k)] < t) {
      t -= step;
      if (k > 0) marks[static_cast<size_t>(k) - 1] = 1;
    }
  }
  // The slowest frame and the first frame start a step whatever the passes found, so there is at
  // least one mark.
  marks[static_cast<size_t>(nMin)] = marks[0] = 1;
  int64_t nMarks = 0;
  for (const uint8_t m : marks) nMarks += m;
  CShellData& bw = Out(kBw);
  const int nRows = static_cast<int>(2 * nMarks);
  if (!WriteMatrix(bw, nRows, 4)) return;
  const std::span<double> times = WriteColumn(bw, 0, nRows), from = WriteColumn(bw, 1, nRows),
                          to = WriteColumn(bw, 2, nRows), scores = WriteColumn(bw, 3, nRows);
  if (times.empty() || from.empty() || to.empty() || scores.empty()) return;
  // Rows are zeroed beforehand because a pair may stay unfilled: a mark on the last frame is
  // counted, but no later frame closes the step it starts.
  for (const std::span<double> column : {times, from, to, scores}) std::ranges::fill(column, 0.0);
  int64_t s = 0, m = 0;
  double a = 1.0 - shares[0] * shares[0];
  for (int64_t k = 1; k < n; ++k) {
    // A step is closed by the next mark or by the last frame; the test against nMarks keeps the
    // rows within the shaped matrix.
    if ((marks[static_cast<size_t>(k)] || k == n - 1) && m < nMarks) {
      const size_t r = static_cast<size_t>(2 * m);
      times[r] = static_cast<double>(s) * hop;
      times[r + 1] = static_cast<double>(k - 1) * hop;
      for (const size_t row : {r, r + 1}) {
        from[row] = 60.0 * frq[static_cast<size_t>(s)];
        to[row] = 60.0 * frq[static_cast<size_t>(k) - 1];
        // The step covers frames s to k - 1, so k - s is their number, at least 1 because s lies
        // before k.
        scores[row] = 1.0 + 9.0 * a / static_cast<double>(k - s);
      }
      ++m;
      s = k;
      a = 0.0;
    }
    // Added after the closing above, so a marked frame counts for the step it starts and not for
    // the one it ends.
    a += 1.0 - shares[k] * shares[k];
  }
}

// The order matters: the columns are smoothed first, the shares are computed from the smoothed
// excess, and segments and speed steps then read those shares.
bool OrderSp3Atom::Conclude() {
  const int n = static_cast<int>(m_track.size());
  CShellData& result = Out(kResult);
  // About half a second each side: a frame step is L/2 samples.
  const int w = static_cast<int>(SaturatedTrunc(m_fs / m_nL));
  for (size_t c = 0; c < m_row.size(); ++c) {
    const std::span<double> column = WriteColumn(result, static_cast<int>(c), n);
    if (column.empty()) return Refuse(L"{} cannot be written", kResult);
    if (c != kShare) MovingAverageInPlace(column.data(), n, w, m_buffer);
  }
  double* shares = WriteColumn(result, kShare, n).data();
  const double* outside = WriteColumn(result, kOutExcess, n).data();
  const double* inside = WriteColumn(result, kInExcess, n).data();
  // Both levels are counted from the -6 dB floor. Inside 80 and outside -6 give 86 / 86, a share
  // of 1; 20 on both sides gives 26 / 29, about 0.9, since the levels are compared in dB. With
  // both at the floor the divisor is still about 3, so it does not reach zero.
  for (int j = 0; j < n; ++j)
    shares[j] = std::max(inside[j] + 6.0, 0.0) /
                (10.0 * std::log10(std::pow(10.0, outside[j] / 10.0) + std::pow(10.0, inside[j] / 10.0)) + 6.0);
  if (m_bSegments) WriteSegments(shares);
  // DR is read in the cycle of the last frame, so a value set while the run is going on still
  // counts.
  const double step = CycleNumber(kDr);
  if (step >= 100.0) WriteSpeedSteps(step, shares);
  return true;
}

bool OrderSp3Atom::Compute() {
  if (m_nFrame >= m_track.size()) return true;
  // Frame 0 is centred half a frame into the signal and each later one L / 2 further: for L = 1024
  // at samples 512, 1024, 1536.
  const int64_t centre = static_cast<int64_t>(m_nL / 2) * static_cast<int64_t>(m_nFrame + 1);
  if (!m_spectrum.Compute(m_signal, centre, m_levels)) return Refuse(L"{} cannot be read", kWsig);
  AnalyseFrame(m_track[m_nFrame], m_row.data());
  CShellData& result = Out(kResult);
  if (!WriteMatrix(result, static_cast<int>(m_track.size()), static_cast<int>(m_row.size())))
    return Refuse(L"{} cannot be written", kResult);
  for (size_t c = 0; c < m_row.size(); ++c) {
    const std::span<double> column = WriteColumn(result, static_cast<int>(c), static_cast<int>(m_track.size()));
    if (column.empty()) return Refuse(L"{} cannot be written", kResult);
    column[m_nFrame] = m_row[c];
  }
  // The last frame's row must be stored before this, as Conclude smooths whole columns of RESULT.
  if (++m_nFrame == m_track.size()) return Conclude();
  return true;
}

}  // namespace

void RegisterOrderBandAtom() { RegisterAtom<OrderSp3Atom>(); }
