#pragma once

#include <memory>
#include <vector>

#include "audio/signals/signal_segment.h"
#include "audio/streams/wave_stream.h"

// A WAVE stream of type "Sequence": segments collected by SIGNAL and frozen
// by END, after which cursors read the frames, rendered as they are read
// (or all at once with RenderAll, for readers that need positions).
class CWaveSequence : public CWaveStream {
 public:
  CWaveSequence(int channels, double rate);
  ~CWaveSequence() override;

  // Takes the segment while collecting; else discards it (false).
  bool AddSegment(std::unique_ptr<CSignalSegment> segment);
  // The segment at the index (negative: the last added) while collecting.
  CSignalSegment* GetSegment(int index) const;
  bool IsCollecting() const { return m_nState == kCollecting; }
  double Rate() const { return m_dRate; }
  int Channels() const { return m_nChannels; }

  bool IsValid() override { return m_nState == kPrepared; }
  // Sorts the segments by start, then length; false without segments (the
  // sequence goes on collecting).
  bool Prepare() override;
  // Renders the whole prepared sequence once and keeps it: 0; 7 when it is
  // not prepared; 1 when memory cannot hold it, which changes nothing (the
  // sequence is still read as it renders).
  int RenderAll();
  // The bytes the whole sequence takes rendered in advance.
  size_t RenderedBytes() const;
  int Transfer(int flags, int offset, int count, void* buffer) override;
  // Read access only (171 otherwise).
  std::unique_ptr<CWaveStreamCursor> OpenCursor(int flags, int* rc, int bufferFrames, int begin, int end) override;

 private:
  enum State { kCollecting = 0, kPreparing = 1, kPrepared = 2 };
  // The samples a block of rendering holds at most.
  static constexpr int kBlockSamples = 1 << 16;
  bool InRange(int offset, int count) const;
  int BlockFrames() const;
  int TransferFloat(int offset, int count, float* out);
  void RenderRange(int from, int to, float* out);

  State m_nState = kCollecting;
  std::vector<std::unique_ptr<CSignalSegment>> m_segments;
  std::vector<float> m_rendered;  // channels x end frames when rendered in advance
  std::vector<float> m_block;     // one segment's block
  std::vector<float> m_converted;  // a block of frames on their way to another format
};
