#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/signals/signal_segment.h"

class CCurrentSoundfile;
class CWaveStream;

// The signal words of SIGNAL, in the order their indexes select them.
enum SignalKind { kPause, kValue, kRectangle, kTriangle, kNoise, kTone, kSegment, kWave, kTable, kLPSyn };
extern const wchar_t* const kSignalWords[];

// What SET WAVE resolved for the kinds that read something: the current
// sound file (locked by the caller), the stream of the named WAVE item (a
// Wave segment keeps a share of it), the named TABLE item (none: another
// kind of item).
struct SSignalSource {
  const CCurrentSoundfile* m_pSoundFile = nullptr;
  std::shared_ptr<CWaveStream> m_pWave;
  const CShellTable* m_pTable = nullptr;
};

// A new segment of the kind from its parameter words (after the kind word,
// and after the source item's name for Wave, Table and LPSyn). Check
// IsReady: a segment whose words do not fit is not.
std::unique_ptr<CSignalSegment> MakeSignalSegment(int kind, CWaveSequence& sequence,
                                                  const std::vector<std::wstring>& words, uint32_t options,
                                                  const SSignalSource& source);
