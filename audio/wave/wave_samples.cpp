#include "audio/wave/wave_samples.h"

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream.h"
#include "audio/streams/wave_stream_cursor.h"

int CWaveSamples::GetChannels() const { return m_stream.GetChannels(); }

int CWaveSamples::GetLength() const { return m_stream.GetLength(); }

bool CWaveSamples::ReadFrames(int first, int count, float* frames) {
  return Move(CWaveStream::kRead, first, count, frames);
}

bool CWaveSamples::WriteFrames(int first, int count, const float* frames) {
  // A write cursor only reads the caller's frames.
  return Move(CWaveStream::kWrite, first, count, const_cast<float*>(frames));
}

bool CWaveSamples::Move(int access, int first, int count, float* frames) {
  // A cursor takes an invalid range for the whole stream: check it here.
  if (first < 0 || count < 1 || count > m_stream.GetLength() - first) return false;
  auto cursor = m_stream.OpenCursor(access | kFloat, nullptr, 0, first, first + count);
  if (!cursor || !cursor->SetBuffer(count, frames)) return false;
  return cursor->TransferBlock() == count;
}
