/*
 * Moves blocks between a stream and an interleaved buffer, and single channels between that buffer
 * and contiguous arrays. The constructor settles the range, picks the copy routine and registers a
 * user; a buffer must then be set before anything can move. A reader calls TransferBlock and then
 * CopyChannel, a writer the other way round. m_nPosition counts frames covered in the walking
 * direction, and TransferBlock turns it into a source frame.
 */
#include "audio/streams/wave_stream_cursor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "audio/streams/wave_stream.h"

namespace {

// Channel copies between the interleaved buffer and a contiguous array.
// `Fixed` names the channel count at compile time (0: given at run time),
// so that the common two-channel de-interleave vectorises.
template <int Bytes, bool Read, int Fixed>
void CopyStrided(uint8_t* buffer, uint8_t* array, int channel, int channels, int count) {
  // In 16-bit stereo the stride is 4 bytes and channel 1 starts at byte 2. The 64-bit arithmetic
  // keeps long blocks from overflowing the offsets.
  const int64_t stride = int64_t{Fixed ? Fixed : channels} * Bytes;
  uint8_t* frame = buffer + int64_t{channel} * Bytes;
  for (int64_t i = 0; i < count; ++i) {
    if constexpr (Read)
      std::memcpy(array + i * Bytes, frame + i * stride, Bytes);
    else
      std::memcpy(frame + i * stride, array + i * Bytes, Bytes);
  }
}

template <int Bytes, bool Read>
void CopyMono(uint8_t* buffer, uint8_t* array, int, int, int count) {
  if constexpr (Read)
    std::memcpy(array, buffer, static_cast<size_t>(count) * Bytes);
  else
    std::memcpy(buffer, array, static_cast<size_t>(count) * Bytes);
}

template <int Bytes, bool Read>
auto Routine(int channels) -> void (*)(uint8_t*, uint8_t*, int, int, int) {
  if (channels == 1) return CopyMono<Bytes, Read>;
  if (Read && channels == 2 && Bytes != 3) return CopyStrided<Bytes, Read, 2>;
  return CopyStrided<Bytes, Read, 0>;
}

int BytesPerSample(int format) {
  switch (format) {
    case 2: return 2;
    case 3: return 3;
    case 4:
    case 20: return 4;
    // A width of 0 leaves m_copy null and makes SetBuffer allocate nothing, so an unknown format
    // cannot move samples.
    default: return 0;
  }
}

template <typename T>
void ReverseElements(uint8_t* buffer, int frames) {
  auto* p = reinterpret_cast<T*>(buffer);
  std::reverse(p, p + frames);
}

}  // namespace

CWaveStreamCursor::CWaveStreamCursor(CWaveStream& stream, int flags, int begin, int end)
    : m_pStream(&stream), m_nFlags(flags) {
  platform::CriticalSectionLock lock(stream.GetLock());
  m_nBytesPerSample = BytesPerSample(flags & CWaveStream::kFormatMask);
  m_nChannels = stream.GetChannels();
  bool read = (flags & CWaveStream::kAccessMask) != CWaveStream::kWrite;
  switch (m_nBytesPerSample) {
    case 2: m_copy = read ? Routine<2, true>(m_nChannels) : Routine<2, false>(m_nChannels); break;
    case 3: m_copy = read ? Routine<3, true>(m_nChannels) : Routine<3, false>(m_nChannels); break;
    case 4: m_copy = read ? Routine<4, true>(m_nChannels) : Routine<4, false>(m_nChannels); break;
    default: break;
  }
  int length = stream.GetLength();
  // An invalid range is widened, not refused: 0..500 on a stream of 400 frames becomes 0..400.
  bool valid = begin >= 0 && begin < end && end <= length;
  m_nBegin = valid ? begin : 0;
  m_nEnd = valid ? end : length;
  stream.AddUser();
}

void* CWaveStreamCursor::SetBuffer(int frames, void* memory) {
  // The old buffer goes first, so a failed call leaves the cursor without one. Memory passed in
  // must hold frames * channels * bytes per sample, as its size is not checked.
  m_ownBuffer.reset();
  m_pBuffer = nullptr;
  m_nBufferFrames = 0;
  if (frames < 1) return nullptr;
  if (memory) {
    m_pBuffer = static_cast<uint8_t*>(memory);
  } else {
    // 4096 frames of 24-bit stereo take 4096 * 2 * 3 = 24576 bytes.
    int64_t bytes = int64_t{frames} * m_nChannels * m_nBytesPerSample;
    if (bytes < 1) return nullptr;
    m_ownBuffer.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]);
    m_pBuffer = m_ownBuffer.get();
    if (!m_pBuffer) return nullptr;
  }
  m_nBufferFrames = frames;
  return m_pBuffer;
}

int CWaveStreamCursor::Seek(int position) {
  // The length itself is a valid position, the end, where TransferBlock returns 0.
  if (position >= 0 && position <= m_nEnd - m_nBegin) m_nPosition = position;
  return m_nPosition;
}

int CWaveStreamCursor::TransferBlock() {
  if (!m_pBuffer) return CWaveStream::kNoMemory;
  // The last block is cut short: a range of 1000 with a buffer of 400 moves 400, 400 and 200
  // frames, then 0.
  int n = std::min(m_nBufferFrames, m_nEnd - m_nBegin - m_nPosition);
  if (n < 1) return 0;
  platform::CriticalSectionLock lock(m_pStream->GetLock());
  bool reverse = (m_nFlags & CWaveStream::kReverse) != 0;
  bool write = (m_nFlags & CWaveStream::kAccessMask) == CWaveStream::kWrite;
  // Backwards over 0..1000 in blocks of 400, the starts are 600, 200 and 0 from the stream's first
  // frame; the last block has 200 frames.
  int start = m_pStream->GetBegin() + (reverse ? m_nEnd - m_nPosition - n : m_nBegin + m_nPosition);
  // The caller filled (and reads) the block in forward time order.
  if (reverse && write) ReverseFrames(n);
  int result = m_pStream->Transfer(m_nFlags, start, n, m_pBuffer);
  if (result > 0) m_nPosition += result;
  if (result == CWaveStream::kWriteFailed) {
    int written = 0;
    m_nWriteError = m_pStream->GetWriteFailure(&written);
    // A reverse cursor stays put: the file took the block's lowest frames first, and those are the
    // last ones in walking order.
    if (!reverse) m_nPosition += written;
  }
  // A read is turned into walking order here; a write is turned back, even after a failure, so
  // that the caller finds its buffer in the order it was filled.
  if (reverse && (result > 0 || write)) ReverseFrames(result > 0 ? result : n);
  return result;
}

int CWaveStreamCursor::CopyChannel(void* array, int channel, int count) {
  // After a short block the rest of the buffer still holds older frames, so readers should pass
  // the count TransferBlock returned.
  if (count < 1) count = m_nBufferFrames;
  if (channel < 0 || channel >= m_nChannels || !m_pBuffer || count > m_nBufferFrames || !m_copy || !array)
    return CWaveStream::kRefused;
  m_copy(m_pBuffer, static_cast<uint8_t*>(array), channel, m_nChannels, count);
  return count;
}

void CWaveStreamCursor::Close() {
  // The flag lets Close be called before the destructor calls it again, without taking a second
  // user off the stream.
  if (!m_bOpen) return;
  m_bOpen = false;
  platform::CriticalSectionLock lock(m_pStream->GetLock());
  m_pStream->RemoveUser();
  m_ownBuffer.reset();
  m_pBuffer = nullptr;
  m_nBufferFrames = 0;
}

void CWaveStreamCursor::ReverseFrames(int frames) {
  // Frames are reversed whole, which keeps the channel order within them: a 16-bit stereo frame
  // moves as one 32-bit value. Other sizes, such as the 6 bytes of 24-bit stereo, are swapped
  // bytewise from both ends, and the middle frame of an odd count stays.
  switch (m_nChannels * m_nBytesPerSample) {
    case 1: return ReverseElements<uint8_t>(m_pBuffer, frames);
    case 2: return ReverseElements<uint16_t>(m_pBuffer, frames);
    case 4: return ReverseElements<uint32_t>(m_pBuffer, frames);
    case 8: return ReverseElements<uint64_t>(m_pBuffer, frames);
    default: break;
  }
  size_t size = static_cast<size_t>(m_nChannels) * static_cast<size_t>(m_nBytesPerSample);
  for (int i = 0, j = frames - 1; i < j; ++i, --j)
    std::swap_ranges(m_pBuffer + i * size, m_pBuffer + (i + 1) * size, m_pBuffer + j * size);
}
