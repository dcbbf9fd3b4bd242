/*
 * Claims a one-channel wave and a write cursor in Open, then lets each Write overwrite the wave
 * from frame 0 through one reused float buffer; Write needs a successful Open first, since it uses
 * the cursor directly.
 */
#include "atoms/analysis/wave_output.h"

#include <algorithm>

namespace {
constexpr size_t kWaveOutputBlockFrames = 65536;
}

bool CWaveOutput::Open(const AtomBase& atom, const CShellData* pName) {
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
  m_buffer.assign(kWaveOutputBlockFrames, 0.0f);
  return true;
}

void CWaveOutput::Close() {
  m_pCursor.reset();
  m_share.Release();
}

bool CWaveOutput::Write(std::span<const double> values) {
  m_pCursor->Seek(0);
  for (size_t done = 0; done < values.size();) {
    const size_t n = std::min(values.size() - done, m_buffer.size());
    std::transform(values.begin() + static_cast<ptrdiff_t>(done), values.begin() + static_cast<ptrdiff_t>(done + n),
                   m_buffer.begin(), [](double v) { return static_cast<float>(v); });
    m_pCursor->SetBuffer(static_cast<int>(n), m_buffer.data());
    const int moved = m_pCursor->TransferBlock();
    if (moved < 0) return false;
    if (moved == 0) break;  // the item's range is full
    // Advances by the frames moved, so a short transfer resumes at the first unwritten value;
    // 100000 values go as 65536 and 34464 when nothing cuts them short.
    done += static_cast<size_t>(moved);
  }
  return true;
}
