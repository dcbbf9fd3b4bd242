// ADRECORD: an event recorder. Frames of one or two channels arrive one
// per cycle; their power in a frequency band is held against a background
// level, and only the frames around events (with pre-trigger, minimum
// duration, hold and post-trigger times) are written to a WAVE item, from a
// delay ring that lets the decision reach back. Every piece written is
// logged in TSEG as "start length skipped", in samples.

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/parameter_table.h"
#include "dsp/kit/frame_fft.h"
#include "dsp/kit/window_functions.h"
#include "dsp/statistics/sorted_window.h"
#include "dsp/weighting/frequency_weighting.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/wave_cursor.h"
#include "spu/kit_atom.h"

namespace {

// The most samples the delay ring holds.
constexpr double kMaxDelaySamples = 1e8;

// The parameters of TPAR by entry.
enum ERecorderParameter {
  // The order is that of the entries in TPAR, and the values index both the defaults and the array
  // read from the table.
  kRecorderWeighting, kRecorderLowEdge, kRecorderHighEdge, kRecorderPercent, kRecorderBackground, kRecorderMinDuration, kRecorderHold, kRecorderPre, kRecorderPost, kRecorderTriggerDb, kRecorderStableDb,
  kRecorderParameterCount
};
// Entries that TPAR does not have keep these values. The upper edge of 8000 Hz needs a sampling
// rate above 16000 Hz, or ReadParameters refuses the band.
constexpr std::array<double, kRecorderParameterCount> kRecorderDefaults = {1, 0, 8000, 95, 60, 3, 2, 1, 1, 10, 6};

// A rise leads from idle to confirming, the minimum duration to recording, a fall to trailing;
// from there a new rise leads back to recording and the end of the hold time to idle.
enum ETrigger { kIdle, kConfirming, kRecording, kTrailing };

// A share of a plain (not extended) table, so that a DELETE by the macro
// leaves the atom its log.
class CLogShare {
 public:
  CLogShare() = default;
  ~CLogShare() { Release(); }
  // A copy would release the same reference a second time.
  CLogShare(const CLogShare&) = delete;
  CLogShare& operator=(const CLogShare&) = delete;
  // The former table is let go first, so after a refusal the share is empty.
  bool Take(CShellTable* pTable) {
    Release();
    if (!pTable || pTable->IsExtended() || pTable->GetEntryCount() != 0) return false;
    pTable->AddRef();
    m_pTable = pTable;
    return true;
  }
  void Release() {
    if (m_pTable) m_pTable->Release();
    m_pTable = nullptr;
  }
  CShellTable* Get() const { return m_pTable; }

 private:
  CShellTable* m_pTable = nullptr;
};

// Each cycle measures the frame's band power, stores the frame unmarked in the ring, lets the
// trigger mark frames, and then writes or skips the oldest block. The trigger never writes
// anything itself: the marks are its only link to WriteOldestFrame, which also opens and closes
// the logged pieces.
class AdRecordAtom : public AtomOf<AdRecordAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X1", EInputKind::kVector, L"frame of samples of channel 1"},
      // An X2 that is no vector leaves one channel.
      SInputDecl{L"X2", EInputKind::kVector, kByAtom, L"frame of channel 2, as long as X1; none: one channel"}
          .ReadsUnreadableAs(kNotGiven),
      {L"WOUT", EInputKind::kText,
       L"name of the WAVE item, of as many channels, that receives the frames around events"},
      {L"TPAR", EInputKind::kText,
       L"name of a TABLE item, one parameter per entry in field 0: 0 A-weighting (above 0), 1-2 band edges in Hz, 3 "
       L"background exceedance %, 4 background window in s, 5 shortest event in s, 6 hold time in s, 7 pre-trigger "
       L"and 8 post-trigger time in s, 9 trigger threshold in dB, 10 stability range in dB"},
      {L"TSEG", EInputKind::kText,
       L"name of an empty TABLE item that is not extended; gets a text row per piece written: \"start length "
       L"skipped\", in samples"}};
  static constexpr SAtomDescription kDescription{
      L"ADRECORD", kInputs, {},
      L"event recorder: writes only the frames around events of a band's power above its background to a WAVE item"};
  static constexpr InputId kX1 = InputOf(kInputs, L"X1");
  static constexpr InputId kX2 = InputOf(kInputs, L"X2");
  static constexpr InputId kWout = InputOf(kInputs, L"WOUT");
  static constexpr InputId kTpar = InputOf(kInputs, L"TPAR");
  static constexpr InputId kTseg = InputOf(kInputs, L"TSEG");

  // A piece still open when the circuit goes is logged.
  ~AdRecordAtom() override {
    CloseSegment();
    // Comes after CloseSegment, which may itself add a lost row.
    TellLostRows();
  }

 protected:
  bool Setup() override;
  bool Compute() override;
  bool Stop() override {
    TellLostRows();
    return KitAtom::Stop();
  }

 private:
  bool ReadParameters(double fs);
  double BandPower(std::span<const double> x);
  void StoreFrame(std::span<const double> x1, std::span<const double> x2);
  void StepTrigger(bool bAbove);
  // Marks the frames first .. last that are still in the ring (none before 0).
  void Mark(int64_t first, int64_t last);
  bool WriteOldestFrame();
  void CloseSegment();
  // The recording goes on when TSEG takes no more rows; one line in the
  // log then counts the pieces written that it does not name.
  void TellLostRows();

  CLogShare m_log;
  std::wstring m_text;  // a row of the log
  CWaveCursor m_wave;
  CFrameFft m_fft;  // the first 2^k samples of X1
  std::vector<double> m_weights;
  CSortedWindow m_background;
  // The delay ring: per block, a mark and nX frames of interleaved samples.
  std::vector<float> m_ring;
  // 1 for a block that is to be written, 0 for one to be skipped.
  std::vector<uint8_t> m_marks;
  size_t m_nX = 0;
  // m_nFirstValue and m_nValues count doubles of the spectrum, two per frequency bin.
  int32_t m_nChannels = 1, m_nFft = 0, m_nFirstValue = 0, m_nValues = 0;
  // All of these count frames, not samples or seconds.
  int32_t m_nBg = 10, m_nMin = 2, m_nHold = 1, m_nPre = 0, m_nPost = 0, m_nBlocks = 1;
  double m_fraction = 0.05, m_triggerRatio = 10.0, m_stableRatio = 4.0, m_bg = 0.0;
  int64_t m_nFrame = 0, m_nEventStart = 0, m_nEventEnd = 0;
  // m_nSegmentStart is the value of m_nWritten at the start of the open piece, -1 when none is
  // open; m_nGap counts the frames skipped since the last piece.
  int64_t m_nWritten = 0, m_nSegmentStart = -1, m_nGap = 0;
  int64_t m_nLostRows = 0;  // pieces TSEG took no row for, not yet told
  int m_trigger = kIdle;
  bool m_bWeighted = false;
};

// Needs m_nX, m_nChannels and m_nFft to be set already. Apart from m_fraction, the members change
// only once all checks have passed.
bool AdRecordAtom::ReadParameters(double fs) {
  std::array<double, kRecorderParameterCount> p = kRecorderDefaults;
  if (!ReadParameterTable(*this, Value(kTpar), 0, p))
    return Refuse(L"{} names no TABLE item with a numeric field 0", kTpar);
  // The width of a bin in Hz and the length of a frame in seconds: 256 samples at 8000 Hz give
  // 31.25 Hz and 0.032 s.
  const double df = fs / m_nFft, t = static_cast<double>(m_nX) / fs;
  const double first = SaturatedTrunc(p[kRecorderLowEdge] / df), last = SaturatedTrunc(p[kRecorderHighEdge] / df);
  if (!(first >= 0.0 && first < last && last < m_nFft / 2))
    return Refuse(L"{} entries 1 and 2 are no band 0 <= low < high below half the sampling rate", kTpar);
  // The level exceeded 95 % of the time is the 0.05 quantile of the powers. The negated test below
  // also refuses a percentage that is not a number.
  m_fraction = 1.0 - p[kRecorderPercent] / 100.0;
  if (!(m_fraction >= 0.01 && m_fraction <= 0.99)) return Refuse(L"{} entry 3, the percentage, is not 1 to 99", kTpar);
  // Rounds to the nearest whole frame, but not below the given least: 0.1 s in frames of 0.032 s
  // is 3.125, so 3.
  const auto frames = [&](ERecorderParameter e, double least) { return std::max(least, SaturatedTrunc(p[e] / t + 0.5)); };
  const double nBg = frames(kRecorderBackground, 10), nMin = frames(kRecorderMinDuration, 2), nPre = frames(kRecorderPre, 0),
               nPost = frames(kRecorderPost, 0);
  double nHold = frames(kRecorderHold, 1);
  // The hold has to cover the post-trigger frames, so that they have all arrived when the trigger
  // marks them; StoreFrame would clear a mark set ahead of its frame. With 3 frames before and 3
  // after, a hold of 5 becomes 7.
  if (nPre + nPost > nHold) nHold = nPre + nPost + 1;
  // The trigger reaches back at most nMin + nPre frames on confirming and nHold frames while
  // trailing. Both are less than this size, so the frames it marks are still in the ring.
  const double nBlocks = nMin + 2 * nHold;
  // Checked as doubles, so that the casts to int32_t below cannot overflow.
  if (nBg > kMaxDelaySamples || nBlocks * static_cast<double>(m_nX) * m_nChannels > kMaxDelaySamples)
    return Refuse(L"{} gives windows of more than 100000000 samples", kTpar);
  // Decibels of power become plain ratios: 10 dB is 10, 6 dB about 3.98, and the least ratio of 2
  // is about 3.01 dB.
  const double triggerRatio = std::pow(10.0, p[kRecorderTriggerDb] / 10.0), stableRatio = std::pow(10.0, p[kRecorderStableDb] / 10.0);
  if (!(triggerRatio >= 2.0 && triggerRatio >= stableRatio))
    return Refuse(L"{} entry 9, the trigger threshold, is below 3 dB or the stability range", kTpar);
  m_bWeighted = p[kRecorderWeighting] > 0.0;
  m_nFirstValue = 2 * static_cast<int32_t>(first);
  // Both edge bins belong to the band: bins 0 to 96 are 97 bins, so 194 values.
  m_nValues = 2 * static_cast<int32_t>(last - first + 1);
  m_nBg = static_cast<int32_t>(nBg);
  m_nMin = static_cast<int32_t>(nMin);
  m_nHold = static_cast<int32_t>(nHold);
  m_nPre = static_cast<int32_t>(nPre);
  m_nPost = static_cast<int32_t>(nPost);
  m_nBlocks = static_cast<int32_t>(nBlocks);
  m_triggerRatio = triggerRatio;
  m_stableRatio = stableRatio;
  m_weights.clear();
  // Each weight is entered twice, once for either value of its bin, so BandPower can use one index
  // for both arrays.
  if (m_bWeighted)
    for (int32_t k = 0; k < m_nValues / 2; ++k) m_weights.insert(m_weights.end(), 2, FrequencyWeighting((first + k) * df, 0));
  return true;
}

bool AdRecordAtom::Setup() {
  if (IsTrial()) return true;
  m_wave.Close();
  CloseSegment();
  TellLostRows();
  const size_t nX = ElementsOf(*Value(kX1)).size();
  m_nX = nX;
  m_nChannels = 1;
  if (const CShellData* pX2 = Value(kX2); pX2 && pX2->GetType() == CShellData::TypeVector) {
    if (ElementsOf(*pX2).size() != nX) return Refuse(L"{} differs from {} in length", kX2, kX1);
    m_nChannels = 2;
  }
  // A frame of 300 samples is judged by its first 256, but all 300 are stored and written.
  m_nFft = FloorPowerOfTwo(static_cast<int>(std::min<size_t>(nX, 1 << 30)));
  // Opened before the parameters are read, because the sampling rate that turns Hz and seconds
  // into bins and frames comes from this item.
  if (!m_wave.Open(*this, Value(kWout), CWaveStream::kWrite, 0))
    return Refuse(L"{} names no writable WAVE item", kWout);
  if (m_wave.Stream().GetChannels() != m_nChannels)
    return Refuse(L"{} has not as many channels as the frames", kWout);
  if (!ReadParameters(m_wave.Stream().GetSamplingRate())) return false;
  if (!m_log.Take(FindNamedItem<CShellTable>(*this, Value(kTseg))))
    return Refuse(L"{} names no empty TABLE item that is not extended", kTseg);
  m_text.reserve(80);
  m_fft.Init(FloorLog2(m_nFft));
  m_background.Reset(m_nBg);
  // The ring starts with no marks, so the blocks that no frame has reached yet are skipped and
  // count in the first gap.
  m_ring.assign(static_cast<size_t>(m_nBlocks) * nX * static_cast<size_t>(m_nChannels), 0.0f);
  m_marks.assign(static_cast<size_t>(m_nBlocks), 0);
  m_nFrame = 0;
  m_trigger = kIdle;
  m_nWritten = m_nGap = 0;
  m_nSegmentStart = -1;
  m_bg = 0.0;
  return true;
}

// The sum of squares is not scaled to any unit; Compute uses it only in ratios to other such sums,
// where a common factor cancels.
double AdRecordAtom::BandPower(std::span<const double> x) {
  const double* v = m_fft.Forward(x.first(static_cast<size_t>(m_nFft))).data() + m_nFirstValue;
  double power = 0.0;
  for (int32_t i = 0; i < m_nValues; ++i) {
    const double w = m_bWeighted ? v[i] * m_weights[static_cast<size_t>(i)] : v[i];
    power += w * w;
  }
  return power;
}

void AdRecordAtom::StoreFrame(std::span<const double> x1, std::span<const double> x2) {
  const size_t nBlock = static_cast<size_t>(m_nFrame % m_nBlocks);
  // The mark of the frame that had this block before must go, so the frame has to be stored before
  // StepTrigger can mark it.
  m_marks[nBlock] = 0;
  float* out = m_ring.data() + nBlock * m_nX * static_cast<size_t>(m_nChannels);
  for (size_t i = 0; i < m_nX; ++i) {
    *out++ = static_cast<float>(x1[i]);
    if (m_nChannels == 2) *out++ = static_cast<float>(x2[i]);
  }
}

// Marks nothing when last is below first, as with a post-trigger of 0 frames. The span has to be
// shorter than the ring, or the modulo would mark blocks of other frames.
void AdRecordAtom::Mark(int64_t first, int64_t last) {
  for (int64_t f = std::max<int64_t>(first, 0); f <= last; ++f) m_marks[static_cast<size_t>(f % m_nBlocks)] = 1;
}

void AdRecordAtom::StepTrigger(bool bAbove) {
  switch (m_trigger) {
    case kIdle:
      if (bAbove) {
        m_nEventStart = m_nFrame;
        m_trigger = kConfirming;
      }
      break;
    case kConfirming:
      // An event that falls before its minimum duration is dropped.
      if (!bAbove) {
        m_trigger = kIdle;
      } else if (m_nFrame - m_nEventStart >= m_nMin) {
        // The frames since the rise were left unmarked while the event was in doubt, so they are
        // marked now together with the pre-trigger: a rise at 100 with a minimum of 5 and a
        // pre-trigger of 3 marks 97 to 105.
        Mark(m_nEventStart - m_nPre, m_nFrame);
        m_trigger = kRecording;
      }
      break;
    case kRecording:
      if (bAbove) {
        Mark(m_nFrame, m_nFrame);
      } else {
        // This is the first quiet frame, not the last loud one, and it stays unmarked until the
        // hold is decided.
        m_nEventEnd = m_nFrame;
        m_trigger = kTrailing;
      }
      break;
    case kTrailing:
      // A new rise within the hold time bridges the gap.
      if (bAbove) {
        Mark(m_nEventEnd, m_nFrame);
        m_trigger = kRecording;
      } else if (m_nFrame - m_nEventEnd >= m_nHold) {
        // The post-trigger counts from the first quiet frame: with 100 and 3 frames, 100 to 102
        // are marked. The rest of the hold time is not written.
        Mark(m_nEventEnd, m_nEventEnd + m_nPost - 1);
        m_trigger = kIdle;
      }
      break;
  }
}

// Does nothing when no piece is open, so WriteOldestFrame can call it for every skipped frame.
void AdRecordAtom::CloseSegment() {
  if (m_nSegmentStart < 0 || !m_log.Get() || !m_wave) return;
  const long long nX = static_cast<long long>(m_nX);
  // Three 64-bit numbers of at most 20 characters, two spaces and the terminator make 63, so the
  // row fits.
  wchar_t text[80];
  std::swprintf(text, std::size(text), L"%lld %lld %lld", m_wave.Stream().GetBegin() + nX * m_nSegmentStart,
                nX * (m_nWritten - m_nSegmentStart), nX * m_nGap);
  m_text = text;  // in storage reserved at preparation
  {
    CShellTable& table = *m_log.Get();
    CTableLock lock(table, *GetOwner());
    int32_t nRow = 0;
    if (table.AppendRows(nRow, 1))
      (void)table.SetCellText(nRow, 0, m_text, nullptr);  // a plain table's STRING field takes any text
    else
      ++m_nLostRows;
  }
  // Reset even when the row was lost, so that the next piece gets its own start and gap.
  m_nSegmentStart = -1;
  m_nGap = 0;
}

void AdRecordAtom::TellLostRows() {
  // Without an owner the count is kept; once told it returns to 0, so Stop and the destructor do
  // not report the same pieces twice.
  if (m_nLostRows == 0 || !GetOwner()) return;
  GetOwner()->WriteLog(L"atom ADRECORD, TSEG took no more rows: " + std::to_wstring(m_nLostRows) +
                       L" piece(s) written are not in it");
  m_nLostRows = 0;
}

bool AdRecordAtom::WriteOldestFrame() {
  // Compute has already advanced m_nFrame, so this is the block the next frame will overwrite. In
  // a ring of 25, after frame 30 was stored, 31 % 25 gives block 6, which holds frame 6.
  const size_t nBlock = static_cast<size_t>(m_nFrame % m_nBlocks);
  if (!m_marks[nBlock]) {
    CloseSegment();
    // Counted after CloseSegment has set the gap to 0, so the frame that ends a piece is the first
    // of the next gap.
    ++m_nGap;
    return true;
  }
  const int nX = static_cast<int>(m_nX);
  m_wave.Cursor().SetBuffer(nX, m_ring.data() + nBlock * m_nX * static_cast<size_t>(m_nChannels));
  // A full output ends the run after this cycle.
  if (m_wave.Cursor().TransferBlock() < nX) return false;
  // Taken before the count goes up, so it is the index of the piece's first frame. A frame written
  // only in part has returned above and is not counted.
  if (m_nSegmentStart < 0) m_nSegmentStart = m_nWritten;
  ++m_nWritten;
  return true;
}

bool AdRecordAtom::Compute() {
  if (!KeepsLength(kX1, m_nX) || (m_nChannels == 2 && !KeepsLength(kX2, m_nX))) return false;
  const std::span<const double> x1 = ElementsOf(In(kX1));
  // With one channel x2 only stands in as a valid span; StoreFrame does not read it.
  const std::span<const double> x2 = m_nChannels == 2 ? ElementsOf(In(kX2)) : x1;
  const double p = m_nChannels == 2 ? (BandPower(x2) + BandPower(x1)) / 2 : BandPower(x1);
  StoreFrame(x1, x2);
  const auto addBackground = [&] {
    m_background.Add(p);
    // Until three powers are in the window the background stays at 0.
    if (m_background.Count() >= 3) m_bg = m_background.Quantile(m_fraction);
  };
  // Frames 0 to m_nBg only build up the background; the trigger first runs on the frame after
  // them.
  if (m_nFrame > m_nBg) {
    if (m_triggerRatio * m_bg < p) {
      StepTrigger(true);
    } else {
      // Only a power within the stability range on either side of the background is added, so
      // neither events nor sudden silence shift the level. At 6 dB that is from about a quarter of
      // it to about four times it. A power between this range and the trigger threshold counts as
      // quiet but is not added.
      if (p / m_stableRatio < m_bg && p * m_stableRatio > m_bg) addBackground();
      StepTrigger(false);
    }
  } else {
    addBackground();
  }
  // Has to come after StepTrigger, which needs the number of the current frame, and before
  // WriteOldestFrame, which finds the oldest block from the next one.
  ++m_nFrame;
  if (!WriteOldestFrame()) GetOwner()->SetDone();
  return true;
}

}  // namespace

void RegisterEventRecorderAtom() { RegisterAtom<AdRecordAtom>(); }
