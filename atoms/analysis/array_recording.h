#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "spu/item_share.h"

// The multichannel recording of a microphone array in a WAVE item, read or
// written through one float cursor in blocks of interleaved frames, so that
// the microphone atoms' cycles allocate nothing.
class CArrayRecording {
 public:
  // A cursor (CWaveStream::kRead or kWrite) and a buffer of blockFrames
  // frames; false when the stream refuses the cursor.
  bool Open(const ItemShare<CShellWave>& wave, int flags, int blockFrames);
  void Close() { m_pCursor.reset(); }
  int Channels() const { return m_nChannels; }
  int64_t Length() const { return m_nLength; }
  int BlockFrames() const { return m_nBlockFrames; }

  // count channels from firstChannel of the n frames from start, channel
  // firstChannel + c into columns[c][0 .. n); frames outside the recording
  // are 0. False when a read fails.
  bool Read(int64_t start, int n, int firstChannel, int count, double* const* columns);
  // The buffer of one block, frame f channel c at [f Channels() + c].
  std::span<float> Block() { return m_buffer; }
  // Writes the first n (at most BlockFrames()) frames of the buffer at
  // start: the frames written, fewer at the end of the item or when the
  // stream fails.
  int Write(int64_t start, int n);

 private:
  std::unique_ptr<CWaveStreamCursor> m_pCursor;
  std::vector<float> m_buffer;
  int m_nChannels = 0, m_nBlockFrames = 0;
  int64_t m_nLength = 0;
};

// One column of doubles a channel, in one block: what Read fills and the
// array analysers take.
class CChannelColumns {
 public:
  // channels columns of n zeros each; throws std::bad_alloc when the block
  // cannot be had.
  void Assign(size_t channels, size_t n);
  double* const* Columns() const { return m_columns.data(); }

 private:
  std::vector<double> m_block;
  std::vector<double*> m_columns;
};
