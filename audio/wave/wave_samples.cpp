#include "audio/wave/wave_samples.h"

#include <algorithm>
#include <new>

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream.h"
#include "audio/streams/wave_stream_cursor.h"
#include "shell/core/return_codes.h"

int CWaveSamples::GetChannels() const { return m_stream.GetChannels(); }

int CWaveSamples::GetLength() const { return m_stream.GetLength(); }

bool CWaveSamples::ReadFrames(int first, int count, float* frames) {
  return Move(CWaveStream::kRead, first, count, frames);
}

// The cursor's block buffer is the only staging area: however long the
// range, each block is spread into the columns while it is in the cache.
bool CWaveSamples::ReadColumns(int first, int count, int channel, double* const* columns) {
  constexpr int kBlockFrames = 16384;
  if (first < 0 || count < 1 || count > m_stream.GetLength() - first) return false;
  int code = 0;
  auto cursor = m_stream.OpenCursor(CWaveStream::kRead | kFloat, &code, std::min(count, kBlockFrames), first,
                                    first + count);
  // A cursor memory cannot hold is no range refused: the caller's
  // statement answers for it.
  if (code == rc::kOutOfMemory) throw std::bad_alloc();
  if (!cursor || !cursor->GetBuffer()) return false;
  const int channels = cursor->GetChannels();
  if (channel < 0 || channel > channels) return false;
  const float* block = static_cast<const float*>(cursor->GetBuffer());
  for (int done = 0; done < count;) {
    const int frames = cursor->TransferBlock();
    if (frames <= 0 || frames > count - done) return false;
    for (int c = channel == 0 ? 0 : channel - 1, last = channel == 0 ? channels - 1 : c; c <= last; ++c) {
      double* target = columns[channel == 0 ? c : 0] + done;
      for (int i = 0; i < frames; ++i) target[i] = block[static_cast<size_t>(i) * channels + c];
    }
    done += frames;
  }
  return true;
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
