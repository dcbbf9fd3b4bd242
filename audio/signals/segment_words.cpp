/*
 * Turns the words of a segment into checked values. The readers return false for a missing or
 * unreadable word, so a caller can test a whole row of words in one condition. The object keeps
 * only a reference to the word list, which must outlive it.
 */
#include "audio/signals/segment_words.h"


#include "audio/signals/wave_sequence.h"
#include "items/table/shell_table.h"
#include "shell/values/number_parser.h"
#include "shell/values/signal_address.h"

SegmentWords::SegmentWords(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int32_t length)
    : m_words(words), m_dRate(sequence.Rate()), m_nLength(length) {}

bool SegmentWords::Address(size_t i, int32_t& value) const {
  SAddressContext context;
  context.m_dSamplingRate = m_dRate;
  context.m_nLength = m_nLength;
  return Has(i) && ParseAddressValue(m_words[i], value, context);
}

bool SegmentWords::Number(size_t i, double& value) const { return Has(i) && ParseNumber(m_words[i], value); }

bool SegmentWords::Integer(size_t i, int32_t& value) const { return Has(i) && ParseInteger(m_words[i], value); }

bool SegmentWords::Frequency(size_t i, double& normalised) const {
  double hz = 0;
  // Written as !(hz > 0), the test also refuses a NaN. At a rate of 8000, 1000 Hz becomes 0.125
  // and 4000 Hz, the highest accepted, 0.5.
  if (!Number(i, hz) || !(hz > 0) || hz > m_dRate / 2) return false;
  normalised = hz / m_dRate;
  return true;
}

int32_t SegmentWords::NumericField(const CShellTable& table, const std::wstring& word) {
  int32_t field = table.FindField(word);
  // The word is looked up as a field name first, so a name made of digits wins over the index it
  // spells.
  if (field < 0 && !ParseInteger(word, field)) return -1;
  return field >= 0 && field < table.GetFieldCount(false) && table.AreFieldsNumeric(field, 1) ? field : -1;
}

std::unique_ptr<CSignalGenerator> MakePeriodic(int type, double amplitude, double frequency, double third) {
  switch (type) {
    case 1:
      return std::make_unique<CRectangleGenerator>(amplitude, frequency, third);
    case 2:
      return std::make_unique<CTriangleGenerator>(amplitude, frequency, third);
    default:
      return std::make_unique<CSineGenerator>(amplitude, frequency, third);
  }
}

