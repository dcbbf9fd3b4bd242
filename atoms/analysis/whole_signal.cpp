/*
 * Collects a one-channel wave as doubles, up to 65536 frames at a time, until a transfer moves
 * nothing; a failed transfer clears the samples, so the caller gets no partial recording.
 */
#include "atoms/analysis/whole_signal.h"

#include <algorithm>

#include "spu/item_share.h"

bool ReadWholeSignal(const AtomBase& atom, const CShellData* pName, SWholeSignal& signal) {
  signal.m_samples.clear();
  ItemShare<CShellWave> share;
  if (!share.Take(atom, pName) || share.Stream().GetChannels() != 1) return false;
  std::unique_ptr<CWaveStreamCursor> pCursor = OpenWaveCursor(share, CWaveStream::kRead);
  if (!pCursor) return false;
  const int nLength = pCursor->GetLength();
  // The length only sizes the reservation, a negative one counting as 0; the loop decides how many
  // samples arrive.
  signal.m_samples.reserve(static_cast<size_t>(std::max(nLength, 0)));
  std::vector<float> block(65536);
  pCursor->SetBuffer(static_cast<int>(block.size()), block.data());
  for (;;) {
    const int nRead = pCursor->TransferBlock();
    if (nRead < 0) {
      signal.m_samples.clear();
      return false;
    }
    if (nRead == 0) break;
    signal.m_samples.insert(signal.m_samples.end(), block.begin(), block.begin() + nRead);
  }
  signal.m_dRate = share.Stream().GetSamplingRate();
  return true;
}
