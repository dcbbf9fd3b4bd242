#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/signals/segment_envelope.h"
#include "audio/signals/signal_generator.h"

class CIirFilter;
class CLpcSynthesizer;
class CShellTable;
class CWaveSequence;

// One segment of a sequence: a signal of `length` frames placed at `start`
// on one channel (or all, channel 0), shaped by an optional envelope,
// amplitude modulation and frequency modulation. Kinds supply Render; the
// generated kinds render their generator and ignore the position.
class CSignalSegment {
 public:
  // Option bits of SIGNAL.
  enum : uint32_t { kMultiply = 1, kNormalize = 0x100, kReverse = 0x200 };

  explicit CSignalSegment(uint32_t options);
  virtual ~CSignalSegment();
  CSignalSegment(const CSignalSegment&) = delete;
  CSignalSegment& operator=(const CSignalSegment&) = delete;

  // count samples of the segment's own signal from its frame `position`.
  virtual bool Render(int32_t position, int32_t count, float* out);

  // The signal with its modifications, for sequence frames frame..frame+count-1.
  bool RenderBlock(int32_t frame, int32_t count, float* out);

  // The modifiers; false (nothing changed) for bad words or a second one.
  bool ParseEnvelope(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int shape);
  bool ParseAmplitudeModulation(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int type,
                                const CShellTable* table);
  bool ParseFrequencyModulation(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int type,
                                const CShellTable* table);
  // FILTER: an IIR band filter (type 0 elliptic, 1 Butterworth, 2 Chebyshev,
  // plus 4 for a band stop), or with a table a linear-prediction synthesis
  // filter over the segment.
  bool ParseBandFilter(const CWaveSequence& sequence, const std::vector<std::wstring>& words, int type);
  bool ParseSynthesisFilter(const CWaveSequence& sequence, const std::vector<std::wstring>& words,
                            const CShellTable* table);

  bool IsReady() const { return m_bReady; }
  int32_t GetStart() const { return m_nStart; }
  int32_t GetLength() const { return m_nLength; }
  int32_t GetEnd() const { return m_nStart + m_nLength; }
  int32_t GetChannel() const { return m_nChannel; }
  uint32_t GetOptions() const { return m_nOptions; }
  void Place(int32_t start, int32_t channel) {
    m_nStart = start;
    m_nChannel = channel;
  }

 protected:
  int32_t m_nLength = 0;
  uint32_t m_nOptions;
  bool m_bReady = false;
  std::unique_ptr<CSignalGenerator> m_pGenerator;

 private:
  // Reads the (x, y) pairs of a tabulated modulation; false when the table
  // is not an extended one with two entries or x does not grow.
  bool ReadCurve(const std::vector<std::wstring>& words, const CShellTable& table, bool decibels, double factor,
                 std::vector<float>& x, std::vector<float>& y);

  int32_t m_nStart = 0;
  int32_t m_nChannel = 0;
  CSegmentEnvelope m_envelope;
  bool m_bHasEnvelope = false;
  std::unique_ptr<CSignalGenerator> m_pAmplitudeModulator;
  double m_dAmplitudeOffset = 0.0;
  std::unique_ptr<CSignalGenerator> m_pFrequencyModulator;
  std::unique_ptr<CIirFilter> m_pFilter;
  std::unique_ptr<CLpcSynthesizer> m_pSynthesisFilter;
};
