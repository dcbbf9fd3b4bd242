/*
 * Moves interleaved float frames between a WAVE item and one reusable buffer, and spreads them
 * into a column of doubles per channel. Open must succeed before Read or Write, as it creates the
 * cursor and sizes the buffer.
 */
#include "atoms/analysis/array_recording.h"

#include <algorithm>

bool CArrayRecording::Open(const ItemShare<CShellWave>& wave, int flags, int blockFrames) {
  m_pCursor = OpenWaveCursor(wave, flags);
  if (!m_pCursor) return false;
  m_nChannels = wave.Stream().GetChannels();
  m_nLength = m_pCursor->GetLength();
  m_nBlockFrames = std::max(blockFrames, 1);
  m_buffer.assign(static_cast<size_t>(m_nBlockFrames) * static_cast<size_t>(m_nChannels), 0.0f);
  return true;
}

bool CArrayRecording::Read(int64_t start, int n, int firstChannel, int count, double* const* columns) {
  for (int c = 0; c < count; ++c) std::fill_n(columns[c], n, 0.0);
  // Clips to the recording: start -10 and n 64 give frames 0 to 53, stored from column index 10.
  const int64_t first = std::max<int64_t>(start, 0), end = std::min<int64_t>(start + n, m_nLength);
  for (int64_t at = first; at < end;) {
    const int frames = static_cast<int>(std::min<int64_t>(end - at, m_nBlockFrames));
    m_pCursor->Seek(static_cast<int>(at));
    // A transfer may move fewer frames than asked, so the rest is requested behind those already
    // in the buffer.
    for (int got = 0; got < frames;) {
      m_pCursor->SetBuffer(frames - got, m_buffer.data() + static_cast<size_t>(got) * m_nChannels);
      const int moved = m_pCursor->TransferBlock();
      if (moved <= 0) return false;
      got += moved;
    }
    const auto offset = static_cast<size_t>(at - start);
    for (int c = 0; c < count; ++c) {
      double* column = columns[c] + offset;
      const float* sample = m_buffer.data() + firstChannel + c;
      for (int f = 0; f < frames; ++f) column[f] = sample[static_cast<size_t>(f) * m_nChannels];
    }
    at += frames;
  }
  return true;
}

int CArrayRecording::Write(int64_t start, int n) {
  if (start < 0 || start > m_nLength) return 0;
  m_pCursor->Seek(static_cast<int>(start));
  // At most one block is written; a negative n writes nothing.
  const int frames = std::clamp(n, 0, m_nBlockFrames);
  int put = 0;
  while (put < frames) {
    m_pCursor->SetBuffer(frames - put, m_buffer.data() + static_cast<size_t>(put) * m_nChannels);
    const int moved = m_pCursor->TransferBlock();
    if (moved <= 0) break;
    put += moved;
  }
  return put;
}

void CChannelColumns::Assign(size_t channels, size_t n) {
  m_block.assign(channels * n, 0.0);
  m_columns.resize(channels);
  // Taken after the assign, which may move the block.
  for (size_t c = 0; c < channels; ++c) m_columns[c] = m_block.data() + c * n;
}
