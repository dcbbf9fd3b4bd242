#include "atoms/analysis/wave_output.h"

#include <algorithm>

bool CWaveOutput::Open(const AtomBase& atom, const CShellData* pName, int nFrames) {
  Close();
  if (!m_share.Take(atom, pName) || m_share.Stream().GetChannels() != 1) {
    m_share.Release();
    return false;
  }
  m_pCursor = OpenWaveCursor(m_share, CWaveStream::kWrite);
  if (!m_pCursor) {
    m_share.Release();
    return false;
  }
  m_buffer.assign(static_cast<size_t>(std::max(nFrames, 1)), 0.0f);
  return true;
}

void CWaveOutput::Close() {
  m_pCursor.reset();
  m_share.Release();
}

bool CWaveOutput::Write(std::span<const double> values) {
  const size_t n = std::min(values.size(), m_buffer.size());
  if (n == 0) return true;
  std::transform(values.begin(), values.begin() + static_cast<ptrdiff_t>(n), m_buffer.begin(),
                 [](double v) { return static_cast<float>(v); });
  m_pCursor->Seek(0);
  m_pCursor->SetBuffer(static_cast<int>(n), m_buffer.data());
  for (size_t done = 0; done < n;) {
    const int moved = m_pCursor->TransferBlock();
    if (moved < 0) return false;
    if (moved == 0) break;  // the item's range is full
    done += static_cast<size_t>(moved);
    m_pCursor->SetBuffer(static_cast<int>(n - done), m_buffer.data() + done);
  }
  return true;
}
