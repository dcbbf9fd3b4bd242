#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/signals/signal_generator.h"

class CShellTable;
class CWaveSequence;

// Reads the words of SIGNAL and of the segment modifiers: addresses with
// the sequence's rate (and the segment's length for relative units),
// numbers and frequencies in Hz (normalised by the rate).
class SegmentWords {
 public:
  SegmentWords(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int32_t length);

  bool Has(size_t i) const { return i < m_words.size(); }
  // True when the word is absent or "*": the default stands.
  bool Default(size_t i) const { return !Has(i) || m_words[i] == L"*"; }
  bool Address(size_t i, int32_t& value) const;
  bool Number(size_t i, double& value) const;
  bool Integer(size_t i, int32_t& value) const;
  // A frequency above 0 and at most half the rate, as cycles per sample.
  bool Frequency(size_t i, double& normalised) const;
  // A numeric field of the table named or numbered by the word; -1 when none.
  static int32_t NumericField(const CShellTable& table, const std::wstring& word);

 private:
  const std::vector<std::wstring>& m_words;
  double m_dRate;
  int32_t m_nLength;
};

// The periodic modulators: 0 sine (third: phase), 1 rectangle, 2 triangle
// (third: duty).
std::unique_ptr<CSignalGenerator> MakePeriodic(int type, double amplitude, double frequency, double third);

