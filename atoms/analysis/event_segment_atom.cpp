// ADASEG: watches the band power of one or two channels of amplitude
// spectra and finds the segments where the short-term background rises
// clearly above the long-term one. Each segment long enough is appended to
// TABSEG: its times, the backgrounds, and per channel the exceedance
// levels of the segment and the place and level of its loudest region.
// The parameters are entries of TABPAR.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "atoms/analysis/parameter_table.h"
#include "atoms/analysis/spectrum_band.h"
#include "dsp/statistics/level_descriptors.h"
#include "dsp/statistics/sorted_window.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/item_share.h"
#include "spu/kit_atom.h"

namespace {

constexpr int kMaxChannels = 2;
// The longest window or segment buffer (in frames) the atom takes on.
constexpr double kMaxFrames = 1e7;

// The parameters of TABPAR by entry; NaN for the required ones.
enum ESegmentParameter {
  kSegmentStep, kSegmentBinSpacing, kSegmentWeighting, kSegmentReference, kSegmentLowEdge, kSegmentHighEdge, kSegmentLongWindow, kSegmentLongPercent,
  kSegmentLevelPercent, kSegmentShortWindow, kSegmentShortPercent, kSegmentEventDb, kSegmentStableDb, kSegmentMinDuration, kSegmentRegionDb, kSegmentParameterCount
};
// Entries that a short table leaves out keep these values, which follow the order of the enum.
// With the 1 s short window, the 20-frame check allows a frame step of up to 0.05 s.
constexpr std::array<double, kSegmentParameterCount> kSegmentDefaults = {NAN, NAN, 1, 2e-5, 0, 8000, 60, 95, 25, 1, 95, 10, 6, 3, 10};

double Decibels(double power) { return 10.0 * std::log10(power); }

// Reduces each frame to one power and one spectral level per channel and compares a short window
// of powers with a long one. While a segment is open the long window stands still, so an event
// cannot raise the background it is measured against. The powers of the open segment are kept
// until it closes, because its quantiles and loudest region are taken from the whole of it.
class AdASegAtom : public AtomOf<AdASegAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"A1", EInputKind::kVector, L"amplitude spectrum of channel 1 for this frame"},
      // An A2 that is no vector leaves one channel.
      SInputDecl{L"A2", EInputKind::kVector, kByAtom,
                 L"amplitude spectrum of channel 2, as long as A1; none: one channel"}
          .ReadsUnreadableAs(kNotGiven),
      {L"TABPAR", EInputKind::kText,
       L"name of a TABLE item, one parameter per entry in field 0: 0 frame step in s, 1 bin spacing in Hz, 2 "
       L"A-weighting (1), 3 reference amplitude, 4-5 band edges in Hz, 6 long window in s, 7 its exceedance %, 8 "
       L"spectral exceedance %, 9 short window in s, 10 its exceedance %, 11 event threshold in dB, 12 stability "
       L"range in dB, 13 shortest segment in s, 14 region range in dB"},
      {L"TABSEG", EInputKind::kText,
       L"name of a TABLE item that gets a row per segment: start, end, duration in s, long-term background and "
       L"mean spectral level in dB, then per channel 9 fields: loudest region's start, end, duration and offset in "
       L"s, levels exceeded 95, 5 and 1 % of the time, region and segment mean levels in dB"}};
  static constexpr SAtomDescription kDescription{
      L"ADASEG", kInputs, {},
      L"finds the segments where the short-term background of a band rises clearly above the long-term one"};
  static constexpr InputId kA1 = InputOf(kInputs, L"A1");
  static constexpr InputId kA2 = InputOf(kInputs, L"A2");
  static constexpr InputId kTabPar = InputOf(kInputs, L"TABPAR");
  static constexpr InputId kTabSeg = InputOf(kInputs, L"TABSEG");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool ReadParameters();
  void AddShortTerm(const double* power);
  void AddLongTerm(const double* power, const double* level);
  bool WriteSegment(int32_t n);

  ItemShare<CShellTable> m_segments;
  SSpectrumBand m_band;
  std::vector<double> m_work, m_scratch;
  std::array<CSortedWindow, kMaxChannels> m_shortPowers, m_longPowers;
  // The spectral levels of the long window, per channel, in arrival order.
  std::array<std::vector<double>, kMaxChannels> m_levels;
  // The frame powers of the open segment, per channel.
  std::array<std::vector<double>, kMaxChannels> m_segment;
  size_t m_nLength = 0;
  int32_t m_nChannels = 1, m_nShort = 0, m_nLong = 0, m_nMinFrames = 0;
  // m_nStart is the frame that opened the current segment, or -1 while none is open. m_nLongCount
  // counts only the frames admitted to the long window, so it can lag behind m_nFrame.
  int64_t m_nShortCount = 0, m_nLongCount = 0, m_nFrame = 0, m_nStart = -1;
  double m_step = 1.0, m_reference = 1.0, m_levelFraction = 0.75, m_longFraction = 0.05, m_shortFraction = 0.05;
  // Thresholds in dB, held as power ratios so that backgrounds compare without logarithms: 10 dB
  // is 10, 6 dB about 3.98.
  double m_eventRatio = 10.0, m_stableRatio = 4.0, m_regionRatio = 10.0;
  double m_shortBackground = 1.0, m_longBackground = 1.0, m_meanLevel = 0.0;
  // True until the short window has filled once; no segment can open before that.
  bool m_bInitial = true;
};

// Later steps rely on earlier checks: the step must be positive before the windows are divided by
// it, and Setup must have set m_nLength before the band is built. The limits are tested as negated
// comparisons, so a NaN entry fails them too.
bool AdASegAtom::ReadParameters() {
  std::array<double, kSegmentParameterCount> p = kSegmentDefaults;
  if (!ReadParameterTable(*this, Value(kTabPar), 2, p))
    return Refuse(L"{} names no TABLE item with 2 entries or more and a numeric field 0", kTabPar);
  m_step = p[kSegmentStep];
  if (!(m_step > 0.0)) return Refuse(L"{} entry 0, the frame step, is not above 0", kTabPar);
  if (!(20.0 * m_step <= p[kSegmentShortWindow]))
    return Refuse(L"{} entry 9, the short window, is below 20 frames", kTabPar);
  if (!(10.0 * p[kSegmentShortWindow] <= p[kSegmentLongWindow]))
    return Refuse(L"{} entry 6, the long window, is below 10 short windows", kTabPar);
  if (!(2.0 * p[kSegmentShortWindow] <= p[kSegmentMinDuration]))
    return Refuse(L"{} entry 13, the minimum duration, is below 2 short windows", kTabPar);
  const double nShort = SaturatedTrunc(p[kSegmentShortWindow] / m_step + 0.5);
  const double nLong = SaturatedTrunc(p[kSegmentLongWindow] / m_step + 0.5);
  // The short window is at most a tenth of the long one, so this single limit keeps both casts
  // below in range.
  if (nLong > kMaxFrames) return Refuse(L"{} gives a long window of more than 10000000 frames", kTabPar);
  m_nShort = static_cast<int32_t>(nShort);
  m_nLong = static_cast<int32_t>(nLong);
  m_nMinFrames = static_cast<int32_t>(SaturatedTrunc(p[kSegmentMinDuration] / m_step + 0.5));
  for (const int e : {kSegmentShortPercent, kSegmentLongPercent, kSegmentLevelPercent})
    if (!(p[static_cast<size_t>(e)] >= 1.0 && p[static_cast<size_t>(e)] <= 99.0))
      return Refuse(L"{} entries 7, 8 and 10, the percentages, are not all 1 to 99", kTabPar);
  // A level exceeded 95 % of the time is the 5 % quantile, so each percentage is turned round: 95
  // becomes 0.05 and 25 becomes 0.75.
  m_shortFraction = 1.0 - p[kSegmentShortPercent] / 100.0;
  m_longFraction = 1.0 - p[kSegmentLongPercent] / 100.0;
  m_levelFraction = 1.0 - p[kSegmentLevelPercent] / 100.0;
  if (!(p[kSegmentStableDb] >= 3.0) || !(p[kSegmentEventDb] >= p[kSegmentStableDb]) || !(p[kSegmentRegionDb] >= 3.0))
    return Refuse(L"{} entries 11, 12 and 14 are no thresholds 11 >= 12 >= 3 and 14 >= 3 dB", kTabPar);
  m_eventRatio = std::pow(10.0, p[kSegmentEventDb] / 10.0);
  m_stableRatio = std::pow(10.0, p[kSegmentStableDb] / 10.0);
  m_regionRatio = std::pow(10.0, p[kSegmentRegionDb] / 10.0);
  m_reference = p[kSegmentReference];
  if (!(m_reference > 0.0)) return Refuse(L"{} entry 3, the reference, is not above 0", kTabPar);
  const double df = p[kSegmentBinSpacing];
  if (!(df > 0.0)) return Refuse(L"{} entry 1, the bin spacing, is not above 0", kTabPar);
  if (!m_band.Build(p[kSegmentLowEdge], p[kSegmentHighEdge], df, m_nLength, p[kSegmentWeighting] == 1.0))
    return Refuse(L"{} entries 4 and 5 are no band of 2 bins or more within {}", kTabPar, kA1);
  return true;
}

// The order matters: the band needs the spectrum length, and the windows and buffers need the
// parameters. A trial call returns before it reads an input.
bool AdASegAtom::Setup() {
  if (IsTrial()) return true;
  m_nLength = ElementsOf(*Value(kA1)).size();
  m_nChannels = 1;
  if (const CShellData* pA2 = Value(kA2); pA2 && pA2->GetType() == CShellData::TypeVector) {
    if (ElementsOf(*pA2).size() != m_nLength) return Refuse(L"{} differs from {} in length", kA2, kA1);
    m_nChannels = 2;
  }
  if (!ReadParameters()) return false;
  if (!m_segments.Take(*this, Value(kTabSeg), ETableKind::kAny)) return Refuse(L"{} names no TABLE item", kTabSeg);
  if (!m_segments->AreFieldsNumeric(0, 5 + 9 * m_nChannels))
    return Refuse(L"the fields 0 to {} of {} are not all numeric", m_nChannels == 1 ? 13 : 22, kTabSeg);
  m_work.assign(static_cast<size_t>(m_band.m_nCount), 0.0);
  // A frame step above 100 s still starts the buffer with one row.
  const size_t nSegment = static_cast<size_t>(std::clamp(SaturatedTrunc(100.0 / m_step), 1.0, kMaxFrames));
  for (int32_t c = 0; c < m_nChannels; ++c) {
    m_shortPowers[static_cast<size_t>(c)].Reset(m_nShort);
    m_longPowers[static_cast<size_t>(c)].Reset(m_nLong);
    m_levels[static_cast<size_t>(c)].assign(static_cast<size_t>(m_nLong), 0.0);
    m_segment[static_cast<size_t>(c)].assign(nSegment, 0.0);
  }
  m_scratch.reserve(std::max({nSegment, m_work.size()}));
  m_nShortCount = m_nLongCount = m_nFrame = 0;
  m_nStart = -1;
  m_bInitial = true;
  return true;
}

// Until m_nShort frames have arrived the background keeps its starting value. The call that fills
// the window ends the initial phase and computes the first real one.
void AdASegAtom::AddShortTerm(const double* power) {
  for (int32_t c = 0; c < m_nChannels; ++c) m_shortPowers[static_cast<size_t>(c)].Add(power[c]);
  if (++m_nShortCount < m_nShort) return;
  m_bInitial = false;
  // Of two channels the one with the higher background.
  m_shortBackground = m_shortPowers[0].Quantile(m_shortFraction);
  if (m_nChannels == 2) m_shortBackground = std::max(m_shortBackground, m_shortPowers[1].Quantile(m_shortFraction));
}

// Admits one frame to the long window. In the initial phase it only stores; the backgrounds follow
// once m_bInitial is cleared.
void AdASegAtom::AddLongTerm(const double* power, const double* level) {
  // The slot wraps round, so a full window loses its oldest level: with m_nLong at 200, the 201st
  // admitted frame goes to slot 0.
  const size_t nSlot = static_cast<size_t>(m_nLongCount % m_nLong);
  for (int32_t c = 0; c < m_nChannels; ++c) {
    m_longPowers[static_cast<size_t>(c)].Add(power[c]);
    m_levels[static_cast<size_t>(c)][nSlot] = level[c];
  }
  ++m_nLongCount;
  if (m_bInitial) return;
  // Until the long window is full, only the levels stored so far count, not the zeros the buffer
  // was filled with.
  const size_t m = static_cast<size_t>(std::min<int64_t>(m_nLongCount, m_nLong));
  m_longBackground = m_longPowers[0].Quantile(m_longFraction);
  if (m_nChannels == 2) m_longBackground = std::max(m_longBackground, m_longPowers[1].Quantile(m_longFraction));
  double sum = 0.0;
  for (int32_t c = 0; c < m_nChannels; ++c) {
    const std::vector<double>& levels = m_levels[static_cast<size_t>(c)];
    double channel = 0.0;
    for (size_t i = 0; i < m; ++i) channel += levels[i];
    sum += channel / static_cast<double>(m);
  }
  m_meanLevel = sum / m_nChannels;
}

// Appends a row for the first n frames of the segment. It must run before m_nStart is reset and
// before the long window admits the closing frame, since the row reports the long-term values as
// they stood when the segment opened. n is above 0, as the minimum duration spans at least 40
// frames.
bool AdASegAtom::WriteSegment(int32_t n) {
  CTableLock lock(*m_segments, *GetOwner());
  CShellTable& table = *m_segments;
  int32_t nRow = 0;
  int code = 0;
  if (!table.AppendRows(nRow, 1)) return false;
  const double start = static_cast<double>(m_nStart);
  double fields[5 + 9 * kMaxChannels] = {start * m_step, (start + n) * m_step, n * m_step, Decibels(m_longBackground),
                                         m_meanLevel};
  constexpr double kFractions[] = {0.05, 0.95, 0.99};
  for (int32_t c = 0; c < m_nChannels; ++c) {
    const double* p = m_segment[static_cast<size_t>(c)].data();
    double q[3];
    SortedQuantiles(p, n, kFractions, q, m_scratch);
    double mean = 0.0;
    for (int32_t i = 0; i < n; ++i) mean += p[i];
    mean /= n;
    // A region range of 10 dB puts the threshold at a tenth of the power exceeded 1 % of the time.
    // The maximum lies above it, so the region holds at least that frame and m below is not 0.
    const double threshold = q[2] / m_regionRatio;
    const int32_t nMax = static_cast<int32_t>(std::max_element(p, p + n) - p);
    // The loudest region: around the maximum, down to the threshold; the
    // first frame of the segment is never looked at.
    int32_t e = nMax + 1;
    while (e < n && !(p[e] < threshold)) ++e;
    // Start of the region if the search below meets no quiet frame. With the maximum at frame 10
    // and p[7] the nearest one below the threshold, the region starts at 8 instead.
    int32_t s = nMax == 0 ? 0 : 1;
    for (int32_t j = nMax - 1; j >= 1; --j)
      if (p[j] < threshold) {
        s = j + 1;
        break;
      }
    const int32_t m = e - s;
    double region = 0.0;
    for (int32_t i = s; i < e; ++i) region += p[i];
    double* f = fields + 5 + 9 * c;
    f[0] = (start + s) * m_step;
    f[1] = (start + s + m) * m_step;
    f[2] = m * m_step;
    f[3] = s * m_step;
    f[4] = Decibels(q[0]);
    f[5] = Decibels(q[1]);
    f[6] = Decibels(q[2]);
    // Both means are taken over power and then converted, unlike m_meanLevel, which averages
    // decibels.
    f[7] = Decibels(region / m);
    f[8] = Decibels(mean);
  }
  bool bWritten = true;
  // Stops at the first cell the table rejects. The row appended above stays, and Compute ends with
  // a failure.
  for (int32_t k = 0; k < 5 + 9 * m_nChannels && bWritten; ++k) bWritten = table.SetCellNumber(nRow, k, fields[k], &code);
  return bWritten;
}

bool AdASegAtom::Compute() {
  if (!KeepsLength(kA1, m_nLength) || (m_nChannels == 2 && !KeepsLength(kA2, m_nLength))) return false;
  double power[kMaxChannels] = {}, level[kMaxChannels] = {};
  const int32_t nBand = m_band.m_nCount;
  for (int32_t c = 0; c < m_nChannels; ++c) {
    m_band.Weigh(ElementsOf(In(c == 0 ? kA1 : kA2)), m_reference, m_work.data());
    double p = 0.0;
    // Each value adds to the power as an amplitude before its level in dB overwrites it. Without
    // weighting, 31 bins at 10 times the reference give a power of 3100 and 20 dB per bin.
    for (double& v : m_work) {
      p += v * v;
      v = v > 1.0 ? 20.0 * std::log10(v) : 0.0;
    }
    // The floor keeps a silent frame from giving a background of 0, which has no finite level.
    power[c] = p > 1.0 ? p : 1.0;
    const double q = SortedQuantile(m_work.data(), nBand, m_levelFraction, m_scratch);
    level[c] = q > 0.0 ? q : 0.0;
  }
  // The short term goes first: the frame that fills its window clears m_bInitial, and AddLongTerm
  // then computes the first long-term background at once. In the other order, the next frame would
  // be compared with the starting value of 1.
  if (m_bInitial) {
    AddShortTerm(power);
    AddLongTerm(power, level);
  } else {
    AddShortTerm(power);
    if (m_shortBackground / m_eventRatio > m_longBackground) {
      if (m_nStart < 0) m_nStart = m_nFrame;
    } else {
      if (m_nStart >= 0) {
        // The short window still holds loud frames after the sound has ended, so its length is
        // taken off: opened at frame 418 and closed at 501 with a window of 20, the segment counts
        // 63.
        const int64_t n = m_nFrame - m_nStart - m_nShort;
        if (n >= m_nMinFrames && !WriteSegment(static_cast<int32_t>(n))) return Fail(L"add/set table entry failed");
        m_nStart = -1;
      }
      // The long window admits a frame only if the two backgrounds lie within the stability range
      // of each other, in either direction. With 10 and 6 dB, a background 8 dB up closes the
      // segment but stays out of the long window.
      if (m_shortBackground / m_stableRatio < m_longBackground && m_shortBackground * m_stableRatio > m_longBackground)
        AddLongTerm(power, level);
    }
  }
  // Runs after the decision above, so the opening frame lands at index 0 and the closing frame is
  // left out.
  if (m_nStart >= 0) {
    const size_t k = static_cast<size_t>(m_nFrame - m_nStart);
    for (int32_t c = 0; c < m_nChannels; ++c) {
      std::vector<double>& segment = m_segment[static_cast<size_t>(c)];
      // A segment longer than the buffer doubles it.
      if (k >= segment.size()) {
        if (static_cast<double>(k) >= kMaxFrames) return Fail(L"a segment of more than 10000000 frames");
        // k grows by one per frame and the buffer has at least one entry, so a single doubling
        // makes room.
        segment.resize(2 * segment.size());
      }
      segment[k] = power[c];
    }
  }
  ++m_nFrame;
  return true;
}

}  // namespace

void RegisterEventSegmentAtom() { RegisterAtom<AdASegAtom>(); }
