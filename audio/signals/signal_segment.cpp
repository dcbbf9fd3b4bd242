/*
 * Renders one segment of a sequence and reads the words of its modifiers. RenderBlock takes raw
 * samples from Render and passes them in turn through the band filter, the synthesis filter, the
 * amplitude modulation and the envelope; frequency modulation instead acts inside the generator.
 * Each Parse method fills one slot, refuses when that slot is taken and stores a modulator or
 * filter only after its words have passed. They measure against m_nLength, so the segment must
 * have its length before a modifier is read. Generators and modulators run on from call to call,
 * so the samples depend on the order of reading.
 */
#include "audio/signals/signal_segment.h"

#include <cmath>

#include "audio/signals/lpc_frames.h"
#include "audio/signals/segment_words.h"
#include "audio/signals/wave_sequence.h"
#include "dsp/filters/iir_filter.h"
#include "dsp/filters/lpc_synthesizer.h"
#include "items/table/shell_table.h"
#include "shell/language/word_lists.h"

CSignalSegment::CSignalSegment(uint32_t options) : m_nOptions(options) {}

CSignalSegment::~CSignalSegment() = default;

// The position is ignored: each call takes the next count samples of the generator, so asking
// twice for the same frames gives later samples the second time.
bool CSignalSegment::Render(int32_t, int32_t count, float* out) {
  if (!m_bReady || !m_pGenerator) return false;
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(m_pGenerator->NextSample());
  return true;
}

bool CSignalSegment::RenderBlock(int32_t frame, int32_t count, float* out) {
  // Sequence frames become segment frames here: a segment placed at 100 and asked for frame 130
  // renders from its position 30.
  const int32_t position = frame - m_nStart;
  if (!Render(position, count, out)) return false;
  // The filters work in place and come before the gain steps, so that modulation and envelope
  // shape the filtered signal and are not smeared by the filter.
  if (m_pFilter) m_pFilter->ProcessFloat(out, out, count, false);
  if (m_pSynthesisFilter) m_pSynthesisFilter->Filter(out, out, count);
  // The gain is the offset plus the modulator's swing, one modulator sample for each output
  // sample. Like the generator, the modulator has no notion of position, while the envelope below
  // is told where the block lies.
  if (m_pAmplitudeModulator)
    for (int32_t i = 0; i < count; ++i)
      out[i] *= static_cast<float>(m_dAmplitudeOffset + m_pAmplitudeModulator->NextSample());
  if (m_bHasEnvelope) m_envelope.Apply(position, count, 1, out);
  return true;
}

bool CSignalSegment::ParseEnvelope(const CWaveSequence& sequence, const std::vector<std::wstring>& words,
                                   int shape) {
  if (m_bHasEnvelope) return false;
  const SegmentWords w(sequence, words, m_nLength);
  std::vector<std::pair<int64_t, double>> pairs;
  // Words are taken as position and value pairs; a last word without a partner is ignored, and so
  // are pairs beyond kMaxPairs.
  for (size_t i = 0; i + 1 < words.size() && pairs.size() < CSegmentEnvelope::kMaxPairs; i += 2) {
    int32_t position = 0;
    double value = 0;
    if (!w.Address(i, position) || !w.Number(i + 1, value)) return false;
    pairs.push_back({position, value});
  }
  if (!m_envelope.Build(pairs, m_nLength, static_cast<CSegmentEnvelope::Shape>(shape))) return false;
  // An envelope that was built but is empty does not take the slot, so a later one is still
  // accepted.
  m_bHasEnvelope = !m_envelope.Empty();
  return true;
}

// Callers make sure there are two words. The first names the x field, or with * the rows are
// numbered 0, 1, 2 and so on; the second names the value field, or with * field 0 is used. On
// failure x and y may be partly filled, and the callers drop them.
bool CSignalSegment::ReadCurve(const std::vector<std::wstring>& words, const CShellTable& table, bool decibels,
                               double factor, std::vector<float>& x, std::vector<float>& y) {
  if (!table.IsExtended() || table.GetEntryCount() < 2) return false;
  const int32_t timeField = words[0] == L"*" ? -1 : SegmentWords::NumericField(table, words[0]);
  const int32_t valueField = words[1] == L"*" ? 0 : SegmentWords::NumericField(table, words[1]);
  if ((words[0] != L"*" && timeField < 0) || valueField < 0 || !table.AreFieldsNumeric(valueField, 1)) return false;
  int32_t index = 0;
  for (int32_t row = -1; table.NextEntry(row); ++index) {
    double t = index, v = 0;
    if (timeField >= 0 && !table.GetCellNumber(row, timeField, &t)) return false;
    if (!table.GetCellNumber(row, valueField, &v)) return false;
    // The test is negated so that a NaN after the first row is refused along with equal or falling
    // x.
    if (!x.empty() && !(t > x.back())) return false;
    // Decibels become an amplitude ratio: 20 gives 10 and -20 gives 0.1. The factor is then
    // applied to the ratio, not to the decibels.
    if (decibels) v = std::pow(10.0, v * 0.05);
    x.push_back(static_cast<float>(t));
    y.push_back(static_cast<float>(v * factor));
  }
  return true;
}

bool CSignalSegment::ParseAmplitudeModulation(const CWaveSequence& sequence, const std::vector<std::wstring>& words,
                                              int type, const CShellTable* table) {
  if (m_pAmplitudeModulator || words.size() < 2) return false;
  const SegmentWords w(sequence, words, m_nLength);
  if (table) {
    double factor = 1.0;
    if (words.size() > 2 && words[2] != L"*" && !w.Number(2, factor)) return false;
    if (type == 1 && factor <= 0) return false;
    std::vector<float> x, y;
    if (!ReadCurve(words, *table, type == 1, factor, x, y)) return false;
    // A tabulated curve is the gain itself, not a swing around a middle value, so nothing is added
    // to it.
    m_dAmplitudeOffset = 0.0;
    m_pAmplitudeModulator = std::make_unique<CBreakpointGenerator>(x.data(), y.data(), static_cast<int32_t>(x.size()),
                                                                  m_nLength);
    return true;
  }
  double depth = 0, frequency = 0;
  if (!w.Number(0, depth) || depth < 0 || depth > 1) return false;
  if (!w.Frequency(1, frequency)) return false;
  double third = type == 0 ? 0.0 : 0.5;
  if (words.size() > 2 && words[2] != L"*" && !w.Number(2, third)) return false;
  if (type != 0 && !(third > 0 && third < 1)) return false;
  // The modulator swings by half the depth around 1 - depth / 2, so the gain peaks at 1. Depth 0.5
  // with type 0 gives 0.75 plus or minus 0.25, which is 0.5 to 1.
  m_pAmplitudeModulator = MakePeriodic(type, depth / 2, frequency, third);
  m_dAmplitudeOffset = 1.0 - depth / 2;
  return true;
}

bool CSignalSegment::ParseFrequencyModulation(const CWaveSequence& sequence, const std::vector<std::wstring>& words,
                                              int type, const CShellTable* table) {
  if (!m_pGenerator || m_pFrequencyModulator || words.size() < 2) return false;
  const SegmentWords w(sequence, words, m_nLength);
  const double rate = sequence.Rate();
  std::unique_ptr<CSignalGenerator> modulator;
  if (table) {
    double factor = 1.0;
    if (words.size() > 2 && words[2] != L"*" && !w.Number(2, factor)) return false;
    if (type == 1) factor *= 1000.0;
    if (type == 2 && factor <= 0) return false;
    std::vector<float> x, y;
    // The curve is read unscaled because the scaling below depends on the type. The results are
    // fractions of the sample rate.
    if (!ReadCurve(words, *table, false, 1.0, x, y)) return false;
    // Type 2 reads cents relative to the factor: factor 100 and value 1200 give 200, which at rate
    // 8000 is stored as 0.025. For type 1 the factor already holds the 1000, so 0.2 also gives
    // 0.025 there.
    for (float& v : y)
      v = static_cast<float>((type == 2 ? factor * std::pow(2.0, v / 1200.0) : v * factor) / rate);
    modulator = std::make_unique<CBreakpointGenerator>(x.data(), y.data(), static_cast<int32_t>(x.size()), m_nLength);
  } else if (type == 3) {
    double deviation = 0, exponent = 1;
    // The ramp may go either way, so only the size of the deviation is limited, to half the rate.
    if (!w.Number(0, deviation) || std::abs(deviation) > rate / 2 || !w.Number(1, exponent)) return false;
    modulator = std::make_unique<CRampGenerator>(deviation / rate, m_nLength, exponent);
  } else {
    double deviation = 0, frequency = 0;
    if (!w.Number(0, deviation) || deviation < 0 || deviation > rate / 2 || !w.Frequency(1, frequency)) return false;
    double third = type == 0 ? 0.0 : 0.5;
    if (words.size() > 2 && words[2] != L"*" && !w.Number(2, third)) return false;
    if (type != 0 && !(third > 0 && third < 1)) return false;
    // The deviation is the whole width of the swing: 10 at rate 1000 gives an amplitude of 0.005,
    // or 5 to each side with type 0.
    modulator = MakePeriodic(type, deviation / (2 * rate), frequency, third);
  }
  m_pFrequencyModulator = std::move(modulator);
  // The generator gets a plain pointer while the segment keeps ownership. It stays valid because a
  // second modulation is refused above and never replaces this one.
  m_pGenerator->SetModulator(m_pFrequencyModulator.get());
  return true;
}

bool CSignalSegment::ParseBandFilter(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int type) {
  if (m_pFilter) return false;
  const SegmentWords w(sequence, words, m_nLength);
  // Each word is optional; one that does not read keeps its default.
  double f1 = 0.0, f2 = 0.0, order = 3, ripple = 1.0, attenuation = 30.0;
  w.Number(0, f1);
  w.Number(1, f2);
  int32_t integerOrder = 3;
  if (w.Integer(2, integerOrder)) order = integerOrder;
  w.Number(3, ripple);
  w.Number(4, attenuation);
  // Edges become fractions of the rate, where 0.5 is half of it: 1000 at rate 16000 is 0.0625. If
  // both edges are left out they are 0, which fails f1 < f2.
  f1 /= sequence.Rate();
  f2 /= sequence.Rate();
  if (!(0 <= f1 && f1 < f2 && f2 <= 0.5) || order <= 1 || !(ripple > 0) || !(attenuation > 0)) return false;
  // The option letters select the designs as they always have: B elliptic,
  // C Butterworth, E (the default) Chebyshev.
  const int design = (type & 3) == 0 ? 3 : (type & 3);
  auto filter = std::make_unique<CIirFilter>();
  // Type 6, for example, asks for design 2 as a band stop. A design that fails is dropped with the
  // local filter, and the slot stays free for another try.
  if (!filter->Design(f1, f2, order, ripple, attenuation, (type & 4) != 0, design)) return false;
  m_pFilter = std::move(filter);
  return true;
}

bool CSignalSegment::ParseSynthesisFilter(const CWaveSequence& sequence, const std::vector<std::wstring>& words,
                                          const CShellTable* table) {
  if (m_pSynthesisFilter || !table || words.size() < 2 || table->GetEntryCount() == 0) return false;
  // The table's entries share the segment evenly: 320 frames and 4 entries give 80 frames each.
  // The division rounds down, and fewer than two frames an entry is refused.
  const int32_t step = m_nLength / table->GetEntryCount();
  if (step < 2) return false;
  const SegmentWords w(sequence, words, m_nLength);
  const int32_t coefficients = SegmentWords::NumericField(*table, words[0]);
  int32_t order = 0;
  if (coefficients < 0 || !w.Integer(1, order) || order < 2) return false;
  const int32_t gainField = w.Has(2) ? SegmentWords::NumericField(*table, words[2]) : -1;
  uint32_t mode = 9;
  double factor = 1.0;
  if (gainField >= 0) {
    static const uint32_t kModes[] = {1, 9, 0x11, 0x21};
    static const wchar_t* const kModeWords[] = {L"normal", L"constant", L"factor", L"normalize", nullptr};
    // A missing word or a negative index selects the first mode, so the lookup cannot run off the
    // front of kModes.
    mode = kModes[w.Has(3) ? std::max(0, FindKeywordIndex(words[3], kModeWords, kMatchNoCase)) : 0];
    static const wchar_t* const kScales[] = {L"linear", L"energy", nullptr};
    if (w.Has(5) && FindKeywordIndex(words[5], kScales, kMatchNoCase) == 1) mode |= 4;
  }
  // Only mode 1 passes over the factor word. With the energy scale that mode has become 5, so the
  // factor is read then too.
  if (mode != 1 && w.Has(4) && !w.Number(4, factor)) return false;
  auto synthesizer = std::make_unique<CLpcSynthesizer>(mode, sequence.Rate(), step, 0.0, factor);
  if (!LoadLpcFrames(*synthesizer, *table, coefficients, order, -1, gainField)) return false;
  m_pSynthesisFilter = std::move(synthesizer);
  return true;
}
