#pragma once

#include <memory>
#include <span>

#include "spu/item_share.h"

// The mono WAVE item a text input names, shared from preparation on and
// walked block by block through a float cursor over its whole stream: what
// the atoms that read or write one signal hold.
class CMonoWave {
 public:
  // Takes a share of the item and opens the cursor (CWaveStream::kRead or
  // kWrite, the read-write access); false, holding nothing, when the value
  // names no WAVE item, its stream is not mono or cannot be opened.
  bool Open(const AtomBase& atom, const CShellData* pName, int flags);
  // Moves the next block between the stream and the floats: the frames
  // moved, 0 at the end of the stream, or the stream's negative result.
  int Transfer(std::span<float> block);

  CWaveStream& Stream() const { return m_share.Stream(); }
  int GetLength() const { return m_pCursor->GetLength(); }

 private:
  ItemShare<CShellWave> m_share;  // before the cursor, which must go first
  std::unique_ptr<CWaveStreamCursor> m_pCursor;
};
