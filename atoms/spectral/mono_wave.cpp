/*
 * Shares a one-channel WAVE item and moves its samples through a cursor; a failed open gives the
 * share back.
 */
#include "atoms/spectral/mono_wave.h"

// The old cursor is dropped before the share it reads through is taken anew.
bool CMonoWave::Open(const AtomBase& atom, const CShellData* pName, int flags) {
  m_pCursor.reset();
  if (!m_share.Take(atom, pName) || m_share.Stream().GetChannels() != 1) {
    m_share.Release();
    return false;
  }
  m_pCursor = OpenWaveCursor(m_share, flags);
  if (!m_pCursor) m_share.Release();
  return m_pCursor != nullptr;
}

// Needs a successful Open first. The cursor keeps the block's address, so its buffer is set again
// only when the address or length changes.
int CMonoWave::Transfer(std::span<float> block) {
  const int nFrames = static_cast<int>(block.size());
  if (m_pCursor->GetBuffer() != block.data() || m_pCursor->GetBufferFrames() != nFrames)
    m_pCursor->SetBuffer(nFrames, block.data());
  return m_pCursor->TransferBlock();
}
