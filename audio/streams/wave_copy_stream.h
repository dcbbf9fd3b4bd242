#pragma once

#include "audio/streams/wave_stream.h"

// A window on a range of another stream (its master). Frames move only
// through cursors on the master, which OpenCursor hands out; the copy holds
// one user of the master for its lifetime, so the master outlives it.
class CWaveCopyStream : public CWaveStream {
 public:
  // begin and end in the master's source coordinates; below 0 they take the
  // master's own. Invalid with the code in *rc: 207 no usable master, 208
  // begin before the master's, 209 end beyond it, 210 begin not below end.
  CWaveCopyStream(CWaveStream* master, int* rc, int begin, int end);
  ~CWaveCopyStream() override;

  bool IsValid() override { return m_pMaster != nullptr; }
  // The range counts from the copy's first frame (below 0: its bounds); a
  // range outside the copy gives 172.
  std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end) override;
  CWaveStream* GetMaster() const { return m_pMaster; }

 private:
  CWaveStream* m_pMaster = nullptr;
};
