#pragma once

// What a numeric matrix needs of a wave item's stream to read and write its
// samples. Frames are counted from the stream's first frame; a block holds
// interleaved 32-bit float samples, channel 0 first.
class CWaveSampleStream {
 public:
  virtual ~CWaveSampleStream() = default;

  virtual int GetChannels() const = 0;
  // Length in frames.
  virtual int GetLength() const = 0;
  // Reads count frames from first into frames; false when no read cursor can
  // be opened on that range.
  virtual bool ReadFrames(int first, int count, float* frames) = 0;
  // Reads count frames from first as doubles straight into the caller's
  // columns: with channel 0 channel c into columns[c], else that channel
  // (1..K) into columns[0]; false as ReadFrames.
  virtual bool ReadColumns(int first, int count, int channel, double* const* columns) = 0;
  // Writes count frames from first; false when no read-write cursor can be
  // had (a read-only stream).
  virtual bool WriteFrames(int first, int count, const float* frames) = 0;
};
