/*
 * Splits a signal block into frequency bands, takes each band's envelope and puts it on a noise or
 * sine carrier of the same band, then sums the results into one output block. Setup reads and
 * checks the parameter table, designs the filters and carriers from it and sizes the work buffers;
 * Compute then runs the chain block by block in those buffers. Filter states, oscillator positions
 * and the two running powers live in the object, so consecutive blocks join without a break, and a
 * new preparation starts them afresh. A process-wide counter supplies the seeds, so two instances
 * with equal settings still differ in noise and phase.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "atoms/analysis/analysis_atoms.h"
#include "dsp/filters/iir_filter.h"
#include "dsp/scales/band_edges.h"
#include "dsp/vec/random.h"
#include "items/table/shell_table.h"
#include "spu/atom_registry.h"
#include "spu/atom_values.h"
#include "spu/kit_atom.h"

namespace {

// Every preparation seeds its noise and carrier phases afresh.
std::atomic<uint32_t> g_nVocoderSeeds{1};

// The settings of the parameter table, row by row.
enum ESetting : int32_t {
  // The order is the table's row order and also that of kDefaults, and the refusal messages print
  // these values as row numbers. A new setting belongs directly before kSettingCount; inserting
  // one elsewhere would shift the meaning of existing tables.
  kBandPassOn, kBandPassOrder, kEmphasisOn, kEmphasisCorner, kEmphasisOrder, kChannels, kScale, kLowEdge,
  kHighEdge, kChannelOrder, kEnvelopeMethod, kEnvelopeCorner, kEnvelopeOrder, kCarrier, kLevelMatching,
  kGain, kTimeConstant, kSettingCount
};
constexpr double kMaxSineTable = 1 << 24;
// The default top edge of 8000 Hz must lie below SR / 2, so with an otherwise default table an SR
// of 16000 or less is refused at row 8.
constexpr double kDefaults[kSettingCount] = {0, 4, 1, 1200, 1, 12, 0, 300, 8000, 4, 0, 160, 2, 0, 0, 1, 0};

// A sine oscillator over a one-period table with linear interpolation.
struct SOscillator {
  // Both count table entries, not radians: position is a fractional index kept from 0 to below one
  // period, and increment is the step per sample.
  double increment = 0.0, position = 0.0;
};

// A channel vocoder: the input, optionally band-limited and pre-emphasised,
// is split into n bands equally spaced on a frequency scale; each band's
// envelope (rectified, low-passed) modulates a carrier of the band (noise
// band-passed like it, or a sine at its centre), and the channels are
// summed; the output level may follow the input's. All settings come from a
// one-field parameter table PT. Filters and carriers run on across cycles.
class ChannelVocoderAtom : public AtomOf<ChannelVocoderAtom, KitAtom> {
 public:
  static constexpr SInputDecl kInputs[] = {
      {L"X", EInputKind::kVector, L"the input block, its length fixed at preparation"},
      {L"SR", EInputKind::kNumber, kRequired, 0.0, kUnbounded, {}, L"is no number above 0", L"sampling rate in Hz"},
      {L"PT", EInputKind::kTable,
       L"name of a parameter TABLE item of one field, one setting per row (a missing row keeps its default): 0 "
       L"input band-pass on, 1 its order, 2 pre-emphasis on, 3 its corner in Hz, 4 its order, 5 channels (2 to "
       L"20), 6 band scale (0 log, 1 linear, 2 Bark, 3 ERB, 4 mel), 7 lowest and 8 highest band edge in Hz, 9 "
       L"band-pass order, 10 envelope method (0), 11 envelope low-pass corner in Hz, 12 its order, 13 carrier (0 "
       L"noise, 1 sine), 14 level matching on, 15 output gain, 16 level-matching time constant in s"}};
  static constexpr SOutputDecl kOutputs[] = {{L"Y", L"the vocoded block, as long as X"}};
  static constexpr SAtomDescription kDescription{
      L"CISIM1", kInputs, kOutputs,
      L"channel vocoder: band envelopes of the input modulate noise or sine carriers (a cochlear-implant simulation)"};
  static constexpr InputId kX = InputOf(kInputs, L"X");
  static constexpr InputId kRate = InputOf(kInputs, L"SR");
  static constexpr InputId kTable = InputOf(kInputs, L"PT");
  static constexpr OutputId kY = OutputOf(kOutputs, L"Y");

 protected:
  bool Setup() override;
  bool Compute() override;

 private:
  bool ReadSettings(double rate, double* pSettings);
  bool DesignFilters(const double* settings, double rate);
  void RenderOscillator(SOscillator& oscillator, std::span<double> out) const;

  size_t m_nLength = 0;
  size_t m_nChannels = 0;
  bool m_bSines = false, m_bBandPass = false, m_bEmphasis = false, m_bLevelMatching = false;
  // The powers are running averages for level matching and carry over from block to block;
  // m_smoothing is the weight of their old value per sample.
  double m_gain = 1.0, m_smoothing = 0.0, m_inputPower = 0.0, m_outputPower = 0.0;
  CIirFilter m_bandPass, m_emphasis;
  // One filter per channel in each set, because each keeps its own running state. m_noiseBands
  // stays empty with sine carriers.
  std::vector<CIirFilter> m_channels, m_envelopes, m_noiseBands;
  std::vector<SOscillator> m_oscillators;
  std::vector<double> m_sine;
  vec::UniformRandom<double> m_noise{-1.0, 1.0, 1};
  std::vector<double> m_input, m_band, m_carrier, m_noiseBlock;
};

// Fills all kSettingCount entries of s, so the caller's array must have that size. The checks here
// are what DesignFilters relies on for its casts and band edges.
bool ChannelVocoderAtom::ReadSettings(double rate, double* s) {
  auto* pTable = static_cast<CShellTable*>(Item(kTable));
  if (!pTable) return Refuse(L"{} names no TABLE item", kTable);
  if (!pTable->IsParameter() || pTable->GetFieldCount(false) != 1)
    return Refuse(L"{} is no parameter table of one field", kTable);
  // The default is written first and replaced when the cell yields a number, so short tables work.
  for (int32_t k = 0; k < kSettingCount; ++k) {
    s[k] = kDefaults[k];
    double value = 0.0;
    if (pTable->GetCellNumber(k, 0, &value)) s[k] = value;
  }
  // Whole-number settings lose their fraction before the check, so 4.9 counts as order 4. The
  // switches in rows 0 and 2 are not in the list: there any value other than 0, even 0.5, means
  // on.
  for (int32_t k : {kBandPassOrder, kEmphasisOrder, kChannels, kScale, kChannelOrder, kEnvelopeMethod, kEnvelopeOrder,
                    kCarrier, kLevelMatching})
    s[k] = std::trunc(s[k]);
  struct SCheck {
    int32_t nRow;
    bool bValid;
  };
  // Rows of a stage that is switched off pass with any value, for example order 9 while the
  // band-pass is off. The entries ascend by row, so the lowest bad row is the one reported.
  const SCheck checks[] = {
      {kBandPassOrder, s[kBandPassOn] == 0 || (s[kBandPassOrder] >= 2 && s[kBandPassOrder] <= 8)},
      {kEmphasisCorner, s[kEmphasisOn] == 0 || (s[kEmphasisCorner] > 0 && s[kEmphasisCorner] <= rate / 4)},
      {kEmphasisOrder, s[kEmphasisOn] == 0 || (s[kEmphasisOrder] >= 1 && s[kEmphasisOrder] <= 8)},
      {kChannels, s[kChannels] >= 2 && s[kChannels] <= 20},
      {kScale, s[kScale] >= 0 && s[kScale] <= 4},
      {kLowEdge, s[kLowEdge] > 0 && s[kLowEdge] < s[kHighEdge]},
      {kHighEdge, s[kHighEdge] < rate / 2},
      {kChannelOrder, s[kChannelOrder] >= 2 && s[kChannelOrder] <= 8},
      {kEnvelopeMethod, s[kEnvelopeMethod] == 0},  // rectification only; method 1 is not built
      {kEnvelopeCorner, s[kEnvelopeCorner] > 0 && s[kEnvelopeCorner] <= rate / 4},
      {kEnvelopeOrder, s[kEnvelopeOrder] >= 1 && s[kEnvelopeOrder] <= 8},
      {kCarrier, s[kCarrier] == 0 || s[kCarrier] == 1},
      {kLevelMatching, s[kLevelMatching] == 0 || s[kLevelMatching] == 1},
      {kGain, s[kGain] > 0},
      {kTimeConstant, s[kLevelMatching] != 1 || (s[kTimeConstant] >= 0.005 && s[kTimeConstant] <= 1)},
  };
  for (const SCheck& c : checks)
    if (!c.bValid) return Refuse(L"{} row {} out of range", kTable, c.nRow);
  return true;
}

// Expects settings that passed ReadSettings. It returns false without a message of its own; Setup
// words the refusal.
bool ChannelVocoderAtom::DesignFilters(const double* s, double rate) {
  m_nChannels = static_cast<size_t>(s[kChannels]);
  // Gives one edge more than there are channels, neighbours sharing one: two channels on the
  // linear scale from 300 to 3000 Hz have the edges 300, 1650 and 3000.
  const std::vector<double> edges = BandEdgesOnScale(s[kLowEdge], s[kHighEdge], static_cast<int32_t>(m_nChannels),
                                                     static_cast<EBandScale>(s[kScale]));

  m_bBandPass = s[kBandPassOn] != 0;
  m_bEmphasis = s[kEmphasisOn] != 0;
  m_bandPass.Free();
  m_emphasis.Free();
  if (m_bBandPass && !m_bandPass.Design(s[kLowEdge] / rate, s[kHighEdge] / rate, s[kBandPassOrder], 0, 40, false, 1))
    return false;
  // Filter edges are fractions of the sampling rate. An upper edge of 0.5 is half the rate, which
  // makes this a high-pass from the corner upwards.
  if (m_bEmphasis && !m_emphasis.Design(s[kEmphasisCorner] / rate, 0.5, s[kEmphasisOrder], 0, 20, false, 1))
    return false;

  m_bSines = s[kCarrier] == 1;
  m_channels.assign(m_nChannels, CIirFilter());
  m_envelopes.assign(m_nChannels, CIirFilter());
  m_noiseBands.assign(m_bSines ? 0 : m_nChannels, CIirFilter());
  m_oscillators.assign(m_bSines ? m_nChannels : 0, SOscillator());
  // One period of the sine over SR points, but no more than 2^24 (128 MB):
  // rates up to 10^9 are allowed, and a longer table is no finer in use.
  const auto nTable = static_cast<size_t>(std::min(rate, kMaxSineTable));
  if (m_bSines && nTable < 2) return false;
  m_sine.clear();
  // The loop stores nTable + 1 entries. The extra one closes the period, so that interpolation can
  // read entry i + 1 even from the last interval.
  if (m_bSines)
    for (size_t i = 0; i <= nTable; ++i) m_sine.push_back(std::sin(2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(nTable)));
  // Carrier start phases: random, from the preparation's own generator.
  std::vector<double> starts(m_oscillators.size());
  // The atomic counter hands each caller its own number, also when atoms are prepared on several
  // threads. The odd factor spreads neighbouring numbers apart, and distinct counts keep distinct
  // seeds in 32 bits.
  if (!starts.empty()) vec::UniformRandom<double>(0.0, static_cast<double>(nTable), g_nVocoderSeeds.fetch_add(1) * 2654435761u).Fill(starts);
  for (size_t i = 0; i < m_nChannels; ++i) {
    const double f1 = edges[i] / rate, f2 = edges[i + 1] / rate;
    if (!m_channels[i].Design(f1, f2, s[kChannelOrder], 0, 40, false, 1)) return false;
    if (m_bSines) {
      // The mean of the band edges as a fraction of the rate, times the entries per period. At SR
      // 20000 the band from 300 to 1650 Hz steps 975 of 20000 entries per sample, which is 975 Hz.
      m_oscillators[i].increment = static_cast<double>(nTable) * (f1 + f2) / 2.0;
      // Wraps a start that equals nTable to 0; from there the interpolation would read beyond the
      // table.
      m_oscillators[i].position = std::fmod(starts[i], static_cast<double>(nTable));
    } else if (!m_noiseBands[i].Design(f1, f2, s[kChannelOrder], 0, 40, false, 1)) {
      return false;
    }
    if (!m_envelopes[i].Design(0.0, s[kEnvelopeCorner] / rate, s[kEnvelopeOrder], 0, 20, false, 1)) return false;
  }
  return true;
}

bool ChannelVocoderAtom::Setup() {
  const CShellData* pX = Value(kX);
  m_nLength = pX ? static_cast<size_t>(pX->GetRows()) : 0;
  if (m_nLength == 0) return Refuse(L"{} is no vector", kX);
  if (ShapeVector(kY, static_cast<int32_t>(m_nLength)).empty()) return Refuse(L"{} cannot hold {}'s length", kY, kX);
  const double rate = Number(kRate);
  // Written as a negated condition so that a NaN, which fails both comparisons, is refused too.
  if (!(rate > 0.0 && rate < 1e9)) return Refuse(L"{} is no number above 0", kRate);
  double s[kSettingCount];
  if (!ReadSettings(rate, s)) return false;
  if (!DesignFilters(s, rate)) return Refuse(L"a filter of {}'s settings cannot be designed", kTable);
  m_bLevelMatching = s[kLevelMatching] == 1;
  // Chosen so that an old power has shrunk to 1 % after the time constant: 0.02 s at 20000 Hz are
  // 400 samples, and 0.01^(1/400) is about 0.9886. With matching off the value is not used.
  m_smoothing = m_bLevelMatching ? std::pow(0.01, 1.0 / (s[kTimeConstant] * rate)) : s[kTimeConstant];
  m_gain = s[kGain];
  m_inputPower = m_outputPower = 0.0;
  m_noise = vec::UniformRandom<double>(-1.0, 1.0, g_nVocoderSeeds.fetch_add(1) * 2246822519u + 1u);
  m_input.assign(m_nLength, 0.0);
  m_band.assign(m_nLength, 0.0);
  m_carrier.assign(m_nLength, 0.0);
  m_noiseBlock.assign(m_bSines ? 0 : m_nLength, 0.0);
  return true;
}

void ChannelVocoderAtom::RenderOscillator(SOscillator& oscillator, std::span<double> out) const {
  // The period is one less than the table's size because of the closing entry.
  const double size = static_cast<double>(m_sine.size() - 1);
  for (double& v : out) {
    const auto i = static_cast<size_t>(oscillator.position);
    const double u = oscillator.position - static_cast<double>(i);
    // Position 2.25, for instance, gives 0.75 of entry 2 plus 0.25 of entry 3.
    v = (1.0 - u) * m_sine[i] + u * m_sine[i + 1];
    // The wrap keeps the fraction, so the phase does not jump at the end of a period or between
    // blocks.
    oscillator.position = std::fmod(oscillator.position + oscillator.increment, size);
  }
}

bool ChannelVocoderAtom::Compute() {
  // The work buffers have the length seen at preparation, so a block of another length must not
  // get past this point.
  if (!KeepsLength(kX, m_nLength)) return false;
  const auto n = static_cast<int>(m_nLength);
  // Points at the latest stage's result: X itself, or m_input once a stage has run. X is not
  // written to, and with both stages on the emphasis works in place on m_input.
  const double* pWorking = ElementsOf(In(kX)).data();
  if (m_bBandPass) {
    m_bandPass.Process(pWorking, m_input.data(), n, false);
    pWorking = m_input.data();
  }
  if (m_bEmphasis) {
    m_emphasis.Process(pWorking, m_input.data(), n, false);
    pWorking = m_input.data();
  }
  // One noise block serves all channels; each channel's own filter cuts its band out of it.
  if (!m_bSines) m_noise.Fill(m_noiseBlock);
  const std::span<double> y = ElementsOf(Out(kY));
  std::fill(y.begin(), y.end(), 0.0);
  for (size_t c = 0; c < m_nChannels; ++c) {
    m_channels[c].Process(pWorking, m_band.data(), n, false);
    for (double& v : m_band) v = std::fabs(v);
    // Runs in place: from here on m_band holds the channel's envelope, no longer the rectified
    // band.
    m_envelopes[c].Process(m_band.data(), m_band.data(), n, false);
    if (m_bSines) RenderOscillator(m_oscillators[c], m_carrier);
    else m_noiseBands[c].Process(m_noiseBlock.data(), m_carrier.data(), n, false);
    for (size_t j = 0; j < m_nLength; ++j) y[j] += m_carrier[j] * m_band[j];
  }
  // Compares with the input after band-pass and emphasis, not with X. The output power is taken
  // from the sample before it is scaled, so the correction does not feed back into its own
  // measure. Powers of 4 in and 1 out give a factor of 2; while either is 0 the sample stays as it
  // is, which avoids a division by zero.
  if (m_bLevelMatching) {
    const double c = m_smoothing;
    for (size_t j = 0; j < m_nLength; ++j) {
      m_inputPower = c * m_inputPower + (1.0 - c) * pWorking[j] * pWorking[j];
      m_outputPower = c * m_outputPower + (1.0 - c) * y[j] * y[j];
      if (m_inputPower > 0.0 && m_outputPower > 0.0) y[j] *= std::sqrt(m_inputPower / m_outputPower);
    }
  }
  // Applied after the matching, which would otherwise cancel the gain.
  for (double& v : y) v *= m_gain;
  return true;
}

}  // namespace

void RegisterChannelVocoderAtom() { RegisterAtom<ChannelVocoderAtom>(); }
