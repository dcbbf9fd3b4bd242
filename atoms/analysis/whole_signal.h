#pragma once

#include <vector>

#include "platform/memory/large_block.h"

class AtomBase;
class CShellData;

// The samples of the mono WAVE item a text value names, read whole (the
// voice and order atoms analyse a recording at once, not block by block per
// cycle), in memory backed by huge pages where the recording is long.
struct SWholeSignal {
  platform::LargeVector<double> m_samples;
  double m_dRate = 0.0;
};

// False, the signal empty, when the value names no WAVE item with a valid
// stream of one channel, or its samples cannot be read.
bool ReadWholeSignal(const AtomBase& atom, const CShellData* pName, SWholeSignal& signal);
