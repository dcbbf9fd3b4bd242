#pragma once

#include "shell/values/wave_sample_stream.h"

class CWaveStream;

// A wave stream's frames as 32-bit floats for numeric matrices, read and
// written through cursors.
class CWaveSamples : public CWaveSampleStream {
 public:
  explicit CWaveSamples(CWaveStream& stream) : m_stream(stream) {}
  int GetChannels() const override;
  int GetLength() const override;
  bool ReadFrames(int first, int count, float* frames) override;
  bool ReadColumns(int first, int count, int channel, double* const* columns) override;
  bool WriteFrames(int first, int count, const float* frames) override;

 private:
  bool Move(int access, int first, int count, float* frames);
  CWaveStream& m_stream;
};
