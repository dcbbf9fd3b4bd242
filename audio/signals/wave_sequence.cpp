/*
 * Collects segments, freezes them in start order and mixes them into interleaved float frames.
 * Prepare must succeed before a transfer does. Transfer converts other formats block by block,
 * TransferFloat cuts the request wherever a segment starts or ends, and RenderRange mixes the
 * segments that cover one such piece. RenderAll keeps the finished frames, after which reads copy
 * them; until then each read advances the segments' generators.
 */
#include "audio/signals/wave_sequence.h"

#include <algorithm>
#include <new>

#include "audio/formats/sample_format.h"
#include "audio/streams/wave_stream_cursor.h"
#include "shell/core/return_codes.h"


CWaveSequence::CWaveSequence(int channels, double rate) {
  m_nType = kSequence;
  m_nChannels = channels;
  m_dRate = m_dPlayRate = rate;
  m_channelSet.SelectAll();
}

CWaveSequence::~CWaveSequence() = default;

bool CWaveSequence::AddSegment(std::unique_ptr<CSignalSegment> segment) {
  if (m_nState != kCollecting || !segment) return false;
  m_segments.push_back(std::move(segment));
  return true;
}

CSignalSegment* CWaveSequence::GetSegment(int index) const {
  // An index counts in order of adding, which the sort in Prepare gives up. The pointer returned
  // stays owned by the sequence.
  if (m_nState != kCollecting || m_segments.empty()) return nullptr;
  if (index < 0) return m_segments.back().get();
  return static_cast<size_t>(index) < m_segments.size() ? m_segments[static_cast<size_t>(index)].get() : nullptr;
}

bool CWaveSequence::Prepare() {
  if (m_nState == kPrepared) return true;
  // An empty sequence stays open for segments (it used to become unusable).
  if (m_nState != kCollecting || m_segments.empty()) return false;
  m_nState = kPreparing;
  // TransferFloat relies on the start order to stop its scan early. Being stable, the sort keeps
  // segments of equal start and length in the order they were added.
  std::stable_sort(m_segments.begin(), m_segments.end(), [](const auto& a, const auto& b) {
    return a->GetStart() != b->GetStart() ? a->GetStart() < b->GetStart() : a->GetLength() < b->GetLength();
  });
  m_nBegin = 0;
  m_nEnd = 0;
  // The segment that starts last need not end last: 0 to 100 and 50 to 60 give an end of 100.
  for (const auto& segment : m_segments) m_nEnd = std::max(m_nEnd, segment->GetEnd());
  m_nState = kPrepared;
  return true;
}

int CWaveSequence::RenderAll() {
  platform::CriticalSectionLock lock(m_lock);
  if (m_nState != kPrepared) return rc::kNotExecuted;
  // A second call finds the frames already kept and renders nothing, so the generators do not
  // move.
  if (!m_rendered.empty()) return 0;
  std::vector<float> all;
  try {
    all.resize(RenderedBytes() / sizeof(float));
  } catch (const std::bad_alloc&) {
    return rc::kOutOfMemory;
  }
  if (TransferFloat(0, m_nEnd, all.data()) != m_nEnd) return rc::kNotExecuted;
  // The frames are stored only once complete. RenderRange copies from m_rendered as soon as it is
  // not empty, so filling it directly would make it copy its own unfinished contents.
  m_rendered = std::move(all);
  return 0;
}

size_t CWaveSequence::RenderedBytes() const {
  // Widening before multiplying keeps a long sequence with many channels from overflowing int.
  return static_cast<size_t>(m_nChannels) * static_cast<size_t>(m_nEnd) * sizeof(float);
}

std::unique_ptr<CWaveStreamCursor> CWaveSequence::OpenCursor(int flags, int* rc, int bufferFrames, int begin,
                                                             int end) {
  // Reading in reverse is refused like writing, as generated segments can only run forwards.
  if ((flags & kAccessMask) != kRead || (flags & kReverse)) {
    if (rc) *rc = rc::kStreamWithoutSoundfile;
    return nullptr;
  }
  return CWaveStream::OpenCursor(flags, rc, bufferFrames, begin, end);
}

int CWaveSequence::Transfer(int flags, int offset, int count, void* buffer) {
  if ((flags & kAccessMask) != kRead) return kRefused;
  const int format = flags & kFormatMask;
  if (format == kFloat) return TransferFloat(offset, count, static_cast<float*>(buffer));
  // The range is checked before the loop, which does not look at what TransferFloat returns, so a
  // refused request writes nothing.
  if (!InRange(offset, count)) return kRefused;
  // Rendered and converted a block at a time: what lies in between stays
  // small whatever the channels and the count.
  const int block = BlockFrames();
  m_converted.resize(static_cast<size_t>(std::min(count, block)) * m_nChannels);
  for (int done = 0; done < count; done += block) {
    const int n = std::min(block, count - done);
    TransferFloat(offset + done, n, m_converted.data());
    // Positions and lengths count samples, not frames, hence the factor of the channels in 64
    // bits.
    ConvertSamples(kFloat, m_converted.data(), 0, 1, format, buffer, int64_t{done} * m_nChannels, 1,
                   int64_t{n} * m_nChannels);
  }
  return count;
}

bool CWaveSequence::InRange(int offset, int count) const {
  // Subtracting the count avoids the overflow that offset + count could have. With end 10, offset
  // 8 and count 4 fail since 8 > 6; a count of 0 at the very end passes.
  return m_nState == kPrepared && count >= 0 && offset >= 0 && offset <= m_nEnd - count;
}

// With 300 channels a block is 65536 / 300 = 218 frames. The minimum of 1 keeps the loops
// advancing when there are more channels than samples in a block.
int CWaveSequence::BlockFrames() const { return std::max(1, kBlockSamples / m_nChannels); }

int CWaveSequence::TransferFloat(int offset, int count, float* out) {
  if (!InRange(offset, count)) return kRefused;
  int position = offset;
  const int last = offset + count;
  while (position < last) {
    // The chunk runs to the next segment start or end inside it, so that
    // one set of segments covers it whole, and is at most a block long.
    int to = std::min(last, position + BlockFrames());
    // Segments at 0 to 10, 5 to 15 and 20 to 25 cut a mono read of 25 frames at 5, 10, 15 and 20.
    // Each cut lies beyond position, so no chunk is empty and the loop ends.
    for (const auto& segment : m_segments) {
      if (segment->GetEnd() <= position) continue;
      if (segment->GetStart() >= to) break;
      if (segment->GetStart() > position) to = std::min(to, segment->GetStart());
      if (segment->GetEnd() < to) to = segment->GetEnd();
    }
    RenderRange(position, to, out + static_cast<size_t>(position - offset) * m_nChannels);
    position = to;
  }
  return count;
}

// No segment may start or end inside the range, since one that covers only part of it is left out.
void CWaveSequence::RenderRange(int from, int to, float* out) {
  const int n = to - from;
  const size_t values = static_cast<size_t>(n) * m_nChannels;
  if (!m_rendered.empty()) {
    std::copy_n(m_rendered.begin() + static_cast<ptrdiff_t>(from) * m_nChannels, values, out);
    return;
  }
  // Starting from zero makes gaps silent, and a multiplying segment over a gap leaves it silent.
  std::fill_n(out, values, 0.0f);
  m_block.resize(static_cast<size_t>(n));
  auto apply = [&](CSignalSegment& segment, bool multiply) {
    if (!segment.RenderBlock(from, n, m_block.data())) return;
    // A mono sequence plays every segment whatever its channel. Otherwise 0 means all channels and
    // 2 writes index 1.
    const int channel = m_nChannels == 1 ? 0 : segment.GetChannel();
    for (int c = 0; c < m_nChannels; ++c) {
      if (channel != 0 && c != channel - 1) continue;
      for (int f = 0; f < n; ++f) {
        float& v = out[static_cast<size_t>(f) * m_nChannels + c];
        v = multiply ? v * m_block[static_cast<size_t>(f)] : v + m_block[static_cast<size_t>(f)];
      }
    }
  };
  auto covers = [&](const CSignalSegment& s) { return s.GetStart() <= from && to <= s.GetEnd(); };
  // Adding comes first and multiplying second, whatever the start order, so that a multiplier
  // scales the whole sum: 0.5 and 0.25 under a multiplier of 0.5 give 0.375.
  for (const auto& segment : m_segments)
    if (covers(*segment) && !(segment->GetOptions() & CSignalSegment::kMultiply)) apply(*segment, false);
  for (const auto& segment : m_segments)
    if (covers(*segment) && (segment->GetOptions() & CSignalSegment::kMultiply)) apply(*segment, true);
}
