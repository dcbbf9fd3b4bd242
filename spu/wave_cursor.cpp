/*
 * Moves samples between wave items and memory in blocks, through float cursors. CWaveCursor pairs
 * a cursor with its share of the item; CWaveOutput and ReadWholeSignal build on it for whole
 * signals. CWaveFrames instead works on a share its caller holds and reaches any frame by seeking.
 * A successful Open must come before the transfers, which use the cursor unchecked.
 * CChannelColumns supplies one column pointer per channel in a single block.
 */
#include "spu/wave_cursor.h"

#include <algorithm>

namespace {
// The frames a whole-item transfer moves at a time.
constexpr size_t kWaveBlockFrames = 65536;

// A float cursor over the whole stream of a shared WAVE item (flags: kRead
// or kWrite, plus kReverse); none when refused. It must go before the share.
std::unique_ptr<CWaveStreamCursor> OpenSharedWaveCursor(const ItemShare<CShellWave>& wave, int flags) {
  int rc = 0;
  return wave.Stream().OpenCursor(flags | kFloat, &rc, 0, 0, 0);
}
}  // namespace

bool CWaveCursor::Open(const AtomBase& atom, const CShellData* pName, int flags, int nChannels) {
  Close();
  // A channel count of 0 or less accepts any stream.
  if (!m_share.Take(atom, pName) || (nChannels > 0 && m_share.Stream().GetChannels() != nChannels)) {
    m_share.Release();
    return false;
  }
  m_pCursor = OpenSharedWaveCursor(m_share, flags);
  if (!m_pCursor) m_share.Release();
  return m_pCursor != nullptr;
}

void CWaveCursor::Close() {
  m_pCursor.reset();
  m_share.Release();
}

int CWaveCursor::Transfer(std::span<float> block) {
  // The block is counted in samples: 65536 floats are 32768 frames of two channels.
  const int nFrames = static_cast<int>(block.size() / static_cast<size_t>(m_share.Stream().GetChannels()));
  // Repeated calls with the same block keep the buffer already set.
  if (m_pCursor->GetBuffer() != block.data() || m_pCursor->GetBufferFrames() != nFrames)
    m_pCursor->SetBuffer(nFrames, block.data());
  return m_pCursor->TransferBlock();
}

bool CWaveOutput::Open(const AtomBase& atom, const CShellData* pName) {
  if (!m_wave.Open(atom, pName, CWaveStream::kWrite)) return false;
  m_buffer.assign(kWaveBlockFrames, 0.0f);
  return true;
}

bool CWaveOutput::Write(std::span<const double> values) {
  CWaveStreamCursor& cursor = m_wave.Cursor();
  // Each call writes from the start of the item again.
  cursor.Seek(0);
  for (size_t done = 0; done < values.size();) {
    // 150000 values go out as 65536, 65536 and 18928.
    const size_t n = std::min(values.size() - done, m_buffer.size());
    std::transform(values.begin() + static_cast<ptrdiff_t>(done), values.begin() + static_cast<ptrdiff_t>(done + n),
                   m_buffer.begin(), [](double v) { return static_cast<float>(v); });
    cursor.SetBuffer(static_cast<int>(n), m_buffer.data());
    const int moved = cursor.TransferBlock();
    if (moved < 0) return false;
    if (moved == 0) break;  // the item's range is full
    // Advances by what was really moved, so a short transfer sends the rest in the next pass.
    done += static_cast<size_t>(moved);
  }
  return true;
}

bool ReadWholeSignal(const AtomBase& atom, const CShellData* pName, SWholeSignal& signal) {
  signal.m_samples.clear();
  CWaveCursor wave;
  if (!wave.Open(atom, pName, CWaveStream::kRead)) return false;
  signal.m_samples.reserve(static_cast<size_t>(std::max(wave.GetLength(), 0)));
  std::vector<float> block(kWaveBlockFrames);
  for (;;) {
    const int nRead = wave.Transfer(block);
    if (nRead < 0) {
      // A failed read leaves no partial signal behind.
      signal.m_samples.clear();
      return false;
    }
    if (nRead == 0) break;
    signal.m_samples.insert(signal.m_samples.end(), block.begin(), block.begin() + nRead);
  }
  signal.m_dRate = wave.Stream().GetSamplingRate();
  return true;
}

bool CWaveFrames::Open(const ItemShare<CShellWave>& wave, int flags, int blockFrames) {
  m_pCursor = OpenSharedWaveCursor(wave, flags);
  if (!m_pCursor) return false;
  m_nChannels = wave.Stream().GetChannels();
  m_nLength = m_pCursor->GetLength();
  // At least one frame, or Read could never advance.
  m_nBlockFrames = std::max(blockFrames, 1);
  m_buffer.assign(static_cast<size_t>(m_nBlockFrames) * static_cast<size_t>(m_nChannels), 0.0f);
  return true;
}
bool CWaveFrames::Read(int64_t start, int n, int firstChannel, int count, double* const* columns) {
  for (int c = 0; c < count; ++c) std::fill_n(columns[c], n, 0.0);
  // Frames outside the stream keep the zeros set above. With start -2, n 5 and length 10, frames 0
  // to 2 are read and land at offset 2 of each column.
  const int64_t first = std::max<int64_t>(start, 0), end = std::min<int64_t>(start + n, m_nLength);
  for (int64_t at = first; at < end;) {
    const int frames = static_cast<int>(std::min<int64_t>(end - at, m_nBlockFrames));
    m_pCursor->Seek(static_cast<int>(at));
    // Collects short transfers until the block is complete, since the copy below takes all its
    // frames.
    for (int got = 0; got < frames;) {
      m_pCursor->SetBuffer(frames - got, m_buffer.data() + static_cast<size_t>(got) * m_nChannels);
      const int moved = m_pCursor->TransferBlock();
      if (moved <= 0) return false;
      got += moved;
    }
    const auto offset = static_cast<size_t>(at - start);
    for (int c = 0; c < count; ++c) {
      double* column = columns[c] + offset;
      // Samples are interleaved: channel 1 of a stereo stream is at 1, 3, 5. The caller must keep
      // firstChannel + count within the channels.
      const float* sample = m_buffer.data() + firstChannel + c;
      for (int f = 0; f < frames; ++f) column[f] = sample[static_cast<size_t>(f) * m_nChannels];
    }
    at += frames;
  }
  return true;
}

int CWaveFrames::Write(int64_t start, int n) {
  // A start equal to the length is let through.
  if (start < 0 || start > m_nLength) return 0;
  m_pCursor->Seek(static_cast<int>(start));
  // Sends interleaved frames from m_buffer, at most one block per call, so a caller with more must
  // go by the returned count.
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
  // The columns are set after this, because assign may move the storage; pointers from an earlier
  // Assign are then invalid. Two channels of 4 values start at 0 and 4.
  m_block.assign(channels * n, 0.0);
  m_columns.resize(channels);
  for (size_t c = 0; c < channels; ++c) m_columns[c] = m_block.data() + c * n;
}
