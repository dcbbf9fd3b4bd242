#include "audio/signals/signal_segment.h"

#include <cmath>

#include "audio/signals/segment_words.h"
#include "audio/signals/wave_sequence.h"
#include "items/table/shell_table.h"

bool CSignalSegment::Render(int32_t, int32_t count, float* out) {
  if (!m_bReady || !m_pGenerator) return false;
  for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(m_pGenerator->NextSample());
  return true;
}

bool CSignalSegment::RenderBlock(int32_t frame, int32_t count, float* out) {
  const int32_t position = frame - m_nStart;
  if (!Render(position, count, out)) return false;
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
  for (size_t i = 0; i + 1 < words.size() && pairs.size() < CSegmentEnvelope::kMaxPairs; i += 2) {
    int32_t position = 0;
    double value = 0;
    if (!w.Address(i, position) || !w.Number(i + 1, value)) return false;
    pairs.push_back({position, value});
  }
  if (!m_envelope.Build(pairs, m_nLength, static_cast<CSegmentEnvelope::Shape>(shape))) return false;
  m_bHasEnvelope = !m_envelope.Empty();
  return true;
}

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
    if (!x.empty() && !(t > x.back())) return false;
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
    if (!ReadCurve(words, *table, false, 1.0, x, y)) return false;
    for (float& v : y)
      v = static_cast<float>((type == 2 ? factor * std::pow(2.0, v / 1200.0) : v * factor) / rate);
    modulator = std::make_unique<CBreakpointGenerator>(x.data(), y.data(), static_cast<int32_t>(x.size()), m_nLength);
  } else if (type == 3) {
    double deviation = 0, exponent = 1;
    if (!w.Number(0, deviation) || std::abs(deviation) > rate / 2 || !w.Number(1, exponent)) return false;
    modulator = std::make_unique<CRampGenerator>(deviation / rate, m_nLength, exponent);
  } else {
    double deviation = 0, frequency = 0;
    if (!w.Number(0, deviation) || deviation < 0 || deviation > rate / 2 || !w.Frequency(1, frequency)) return false;
    double third = type == 0 ? 0.0 : 0.5;
    if (words.size() > 2 && words[2] != L"*" && !w.Number(2, third)) return false;
    if (type != 0 && !(third > 0 && third < 1)) return false;
    modulator = MakePeriodic(type, deviation / (2 * rate), frequency, third);
  }
  m_pFrequencyModulator = std::move(modulator);
  m_pGenerator->SetModulator(m_pFrequencyModulator.get());
  return true;
}
