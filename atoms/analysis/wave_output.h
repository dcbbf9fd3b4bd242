#pragma once

#include <memory>
#include <span>
#include <vector>

#include "spu/item_share.h"

// A mono WAVE item that an atom rewrites from its start at every step (a
// result computed over a whole recording), in blocks through a buffer made
// at preparation, so that the steps allocate nothing.
class CWaveOutput {
 public:
  // False, holding nothing, when the value names no WAVE item of one channel
  // whose stream can be opened for writing.
  bool Open(const AtomBase& atom, const CShellData* pName);
  void Close();
  bool IsOpen() const { return m_pCursor != nullptr; }
  // Narrows the values to floats and writes them from the first frame on, as
  // many as the item's range takes; false when the stream refuses.
  bool Write(std::span<const double> values);

 private:
  ItemShare<CShellWave> m_share;  // before the cursor, which must go first
  std::unique_ptr<CWaveStreamCursor> m_pCursor;
  std::vector<float> m_buffer;
};
