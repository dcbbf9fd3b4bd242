#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/memory/large_block.h"
#include "spu/item_share.h"

// The kit's access to the WAVE items atoms read and write: a shared item
// walked block by block (CWaveCursor), a result rewritten from its start
// (CWaveOutput), a recording read whole (ReadWholeSignal), and frames read
// or written by position (CWaveFrames). Each holds a share of the item from
// preparation on, so that the item cannot go while the circuit uses it, and
// makes its buffers there, so that the cycles allocate nothing.

// A WAVE item the atom shares and a float cursor over its whole stream.
class CWaveCursor {
 public:
  // Takes a share of the item the text value names and opens the cursor
  // (CWaveStream::kRead or kWrite, the read-write access, plus kReverse)
  // for a stream of nChannels channels (0: any); false, holding nothing,
  // when the value names no such item or the stream refuses the cursor.
  bool Open(const AtomBase& atom, const CShellData* pName, int flags, int nChannels = 1);
  void Close();
  explicit operator bool() const { return m_pCursor != nullptr; }

  CWaveStream& Stream() const { return m_share.Stream(); }
  CWaveStreamCursor& Cursor() const { return *m_pCursor; }
  int GetLength() const { return m_pCursor->GetLength(); }
  // Moves the next block of interleaved frames between the stream and the
  // floats: the frames moved, 0 at the end of the stream, or the stream's
  // negative result.
  int Transfer(std::span<float> block);

 private:
  ItemShare<CShellWave> m_share;  // before the cursor, which must go first
  std::unique_ptr<CWaveStreamCursor> m_pCursor;
};

// A mono WAVE item that an atom rewrites from its start at every step (a
// result computed over a whole recording), in blocks through a buffer made
// at preparation.
class CWaveOutput {
 public:
  // False, holding nothing, when the value names no WAVE item of one channel
  // whose stream can be opened for writing.
  bool Open(const AtomBase& atom, const CShellData* pName);
  void Close() { m_wave.Close(); }
  bool IsOpen() const { return static_cast<bool>(m_wave); }
  // Narrows the values to floats and writes them from the first frame on, as
  // many as the item's range takes; false when the stream refuses.
  bool Write(std::span<const double> values);

 private:
  CWaveCursor m_wave;
  std::vector<float> m_buffer;
};

// The samples of the mono WAVE item a text value names, read whole (the
// voice and order atoms analyse a recording at once, not block by block per
// cycle), in memory backed by huge pages where the recording is long.
struct SWholeSignal {
  platform::LargeVector<double> m_samples;
  double m_dRate = 0.0;
};

// False, the signal empty, when the value names no WAVE item with a valid
// stream of one channel, or its samples cannot be read.
bool ReadWholeSignal(const AtomBase& atom, const CShellData* pName, SWholeSignal& signal);

// The frames of a WAVE item read or written by position (a microphone
// array's recording, the frames of a signal around a point) through one
// float cursor in blocks of interleaved frames.
class CWaveFrames {
 public:
  // A cursor (CWaveStream::kRead or kWrite) over the shared item and a
  // buffer of blockFrames frames; false when the stream refuses the cursor.
  bool Open(const ItemShare<CShellWave>& wave, int flags, int blockFrames);
  void Close() { m_pCursor.reset(); }
  int Channels() const { return m_nChannels; }
  int64_t Length() const { return m_nLength; }
  int BlockFrames() const { return m_nBlockFrames; }

  // count channels from firstChannel of the n frames from start, channel
  // firstChannel + c into columns[c][0 .. n); frames outside the item are
  // 0. False when a read fails.
  bool Read(int64_t start, int n, int firstChannel, int count, double* const* columns);
  // The first channel of the n frames from start into out.
  bool Read(int64_t start, int n, double* out) { return Read(start, n, 0, 1, &out); }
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

// One column of doubles a channel, in one block: what CWaveFrames::Read
// fills and the array analysers take.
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
