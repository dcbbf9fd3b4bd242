#pragma once

#include <cstdint>
#include <memory>

class CWaveStream;

// Walks a frame range of a stream block by block, forwards or backwards
// (kReverse), through a block buffer of interleaved frames in the cursor's
// sample format, and copies single channels between the buffer and the
// caller's arrays. Made by CWaveStream::OpenCursor; counts as a user of the
// stream until closed (the destructor closes). One thread at a time.
class CWaveStreamCursor {
 public:
  CWaveStreamCursor(CWaveStream& stream, int flags, int begin, int end);
  ~CWaveStreamCursor() { Close(); }
  CWaveStreamCursor(const CWaveStreamCursor&) = delete;
  CWaveStreamCursor& operator=(const CWaveStreamCursor&) = delete;

  // A buffer of `frames`: the caller's memory (kept by the caller; a read
  // and a write cursor may share it) or, without, the cursor's own. Null
  // for frames below 1 or when memory cannot be had.
  void* SetBuffer(int frames, void* memory = nullptr);
  // Moves to a position 0..length; returns the position either way.
  int Seek(int position);
  // Reads or writes the next block: its frame count, 0 at the end of the
  // range, kNoMemory without a buffer, or the stream's negative result.
  // Reverse cursors deliver (and take) each block in backward time order.
  // A forward write that fails moves on by the frames that were written
  // all the same, and keeps the system's reason for GetWriteError.
  int TransferBlock();
  // The system's error number of the last failed write (0: none known).
  int GetWriteError() const { return m_nWriteError; }
  // Copies one channel (0-based) of the first count frames (below 1: the
  // whole buffer) out of the buffer (read cursor) or into it (write
  // cursor): count, or kRefused.
  int CopyChannel(void* array, int channel, int count);
  // Removes the cursor's user from the stream and frees its buffer.
  void Close();

  int GetChannels() const { return m_nChannels; }
  int GetPosition() const { return m_nPosition; }
  int GetLength() const { return m_nEnd - m_nBegin; }
  int GetBegin() const { return m_nBegin; }
  void* GetBuffer() const { return m_pBuffer; }
  int GetBufferFrames() const { return m_nBufferFrames; }

 private:
  using CopyRoutine = void (*)(uint8_t* buffer, uint8_t* array, int channel, int channels, int count);
  void ReverseFrames(int frames);

  CWaveStream* m_pStream;
  int m_nFlags;
  int m_nBytesPerSample = 0;
  int m_nChannels = 0;
  CopyRoutine m_copy = nullptr;
  int m_nBegin = 0;
  int m_nEnd = 0;
  int m_nPosition = 0;
  uint8_t* m_pBuffer = nullptr;
  std::unique_ptr<uint8_t[]> m_ownBuffer;
  int m_nBufferFrames = 0;
  int m_nWriteError = 0;
  bool m_bOpen = true;
};
