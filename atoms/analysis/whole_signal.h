#pragma once

#include <vector>

class AtomBase;
class CShellData;

// The samples of the mono WAVE item a text value names, read whole (the
// voice atoms analyse a recording at once, not block by block per cycle).
struct SWholeSignal {
  std::vector<double> m_samples;
  double m_dRate = 0.0;
};

// False, the signal empty, when the value names no WAVE item with a valid
// stream of one channel, or its samples cannot be read.
bool ReadWholeSignal(const AtomBase& atom, const CShellData* pName, SWholeSignal& signal);
