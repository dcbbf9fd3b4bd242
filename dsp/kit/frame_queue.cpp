/*
 * Stores samples in one growing buffer per version and reads frames out of them in place. Append
 * writes version 0 by copying or filtering, then each decimator stage fills the next version from
 * the samples just added. One frame index serves all versions, less the count of frames Compact
 * has removed. Init comes first, and once the data have ended frames can still be read.
 */
#include "dsp/kit/frame_queue.h"

#include <algorithm>
#include <new>

#include "dsp/kit/analyser_errors.h"

namespace {

constexpr int64_t kMinimumCapacity = 16384;

}  // namespace

// The last error code is kept, so GetError still reports it after a Reset.
void CFrameQueue::Reset() {
  m_decimator.ResetPhases();
  m_filter.Free();
  m_frameLength.clear();
  m_stored.clear();
  m_buffers.clear();
  m_room.clear();
  m_flags = 0;
  m_nCapacity = 0;
  m_nSteps = 0;
  m_nFrameIndex = 0;
  m_nDiscardedFrames = 0;
  m_nMaxSize = -1;
  m_nStep = -1;
  m_nValuesPerSample = 1;
  m_nState = kNew;
}

bool CFrameQueue::Init(uint32_t flags, int frameLength, int step, int64_t maxSize, int nSteps, double f2,
                       double f1) {
  Reset();
  if (frameLength < 1) return Fail(kAnalyserBadFrameLength);
  if (step < 1) return Fail(kAnalyserBadStep);
  const bool bFilter = (flags & kFilterModes) != 0;
  if (bFilter && ((flags & kDownsampling) || nSteps > 0)) return Fail(kAnalyserFilterWithDownsampling);
  // Versions below 2^30 keep every step and count within range.
  if (nSteps < 0 || nSteps > 24) return Fail(kAnalyserBadVersion);
  std::vector<int> lengths{frameLength};
  int64_t roundedStep = step;
  if (nSteps > 0) {
    if (!m_decimator.Init(&m_nError, nSteps, f2, f1)) return false;
    const int64_t multiple = int64_t{1} << nSteps;
    // A step of 10 with 3 stages becomes 16, so the steps 16, 8, 4 and 2 of versions 0 to 3 are
    // exact and frames start at whole samples in each.
    roundedStep = (roundedStep + multiple - 1) / multiple * multiple;
    if (roundedStep > INT32_MAX) return Fail(kAnalyserBadStep);
    const int h = m_decimator.GetHalfLength();
    for (int v = 1; v <= nSteps; ++v) {
      // A kernel reaching h samples to both sides has full sums only inside the frame: 64 samples
      // with h = 5 leave 54, and every second one makes 27.
      lengths.push_back((lengths.back() - 2 * h + 1) / 2);
      if (lengths.back() < 3) return Fail(kAnalyserBadFrameLength);
    }
  } else if (bFilter) {
    if (!m_filter.Init(&m_nError, flags)) return false;
    m_nValuesPerSample = m_filter.GetValuesPerSample();
  }
  m_nSteps = nSteps;
  m_frameLength = std::move(lengths);
  m_stored.assign(static_cast<size_t>(nSteps) + 1, 0);
  m_buffers.resize(static_cast<size_t>(nSteps) + 1);
  m_room.assign(static_cast<size_t>(nSteps) + 1, 0);
  m_flags = flags;
  m_nStep = static_cast<int>(roundedStep);
  m_nMaxSize = maxSize;
  m_nState = kReady;
  return PadCentered();
}

int64_t CFrameQueue::RoundUpToSteps(int64_t n) const {
  const int64_t multiple = int64_t{1} << m_nSteps;
  return (n + multiple - 1) / multiple * multiple;
}

bool CFrameQueue::EnsureCapacity(int64_t needed) {
  const int64_t wanted = RoundUpToSteps(std::max(needed, kMinimumCapacity));
  const bool bAllocated = m_buffers[0] != nullptr;
  if (bAllocated && m_nCapacity >= wanted) return true;
  // The first allocation takes what is asked; growth doubles it, so adding
  // blocks costs constant time per sample.
  const int64_t room = bAllocated ? 2 * wanted : wanted;
  for (int v = 0; v <= m_nSteps; ++v) {
    const size_t i = static_cast<size_t>(v);
    // A buffer may have more room than m_nCapacity tells, since Compact lowers that count without
    // freeing memory; such a buffer is kept as it is.
    if (m_room[i] >= (wanted >> v)) continue;
    const int64_t versionRoom = room >> v;
    const size_t values = static_cast<size_t>(m_nValuesPerSample) * static_cast<size_t>(versionRoom);
    std::unique_ptr<double[]> pGrown(new (std::nothrow) double[values]);
    // Versions already enlarged keep their samples and room, so a failure here loses no data and a
    // later call carries on from there.
    if (!pGrown) return Fail(kAnalyserNoMemory);
    if (m_buffers[i])
      std::copy_n(m_buffers[i].get(), static_cast<size_t>(m_nValuesPerSample * m_stored[i]), pGrown.get());
    m_buffers[i] = std::move(pGrown);
    m_room[i] = versionRoom;
  }
  m_nCapacity = wanted;
  return true;
}

bool CFrameQueue::AddBuffer(const float* samples, int64_t count) { return Add(samples, count); }
bool CFrameQueue::AddBuffer(const double* samples, int64_t count) { return Add(samples, count); }

template <typename T>
bool CFrameQueue::Add(const T* samples, int64_t count) {
  if (!samples) return PadCentered();
  if (m_nState != kReady) return Fail(kAnalyserBadState);
  if (count < 1 || count % (int64_t{1} << m_nSteps) != 0) return Fail(kAnalyserBadCount);
  return Append(samples, count);
}

template <typename T>
bool CFrameQueue::Append(const T* samples, int64_t count) {
  if (!EnsureCapacity(m_stored[0] + count)) return false;
  // Taken only after EnsureCapacity, which may have moved the buffer.
  double* pEnd = m_buffers[0].get() + m_nValuesPerSample * m_stored[0];
  // The filter and the decimator take int counts; feed them in slices.
  constexpr int64_t kSlice = int64_t{1} << 24;
  for (int64_t done = 0; done < count;) {
    // The slice of 2^24 is a multiple of 2^nSteps for up to 24 stages, so each piece stays
    // divisible like the whole count.
    const int n = static_cast<int>(std::min(kSlice, count - done));
    const T* pIn = samples ? samples + done : nullptr;
    if (m_filter.GetMode() != 0) {
      m_filter.Process(pIn, n, pEnd);
    } else if (pIn) {
      std::copy_n(pIn, n, pEnd);
    } else {
      std::fill_n(pEnd, n, 0.0);
    }
    pEnd += static_cast<int64_t>(m_nValuesPerSample) * n;
    m_stored[0] += n;
    // Each version's new samples feed the next version's stage.
    int64_t fresh = n;
    for (int v = 0; v < m_nSteps && fresh > 0; ++v) {
      const size_t i = static_cast<size_t>(v);
      // m_stored[i] already counts the fresh samples, so stepping back by fresh finds the first of
      // them.
      const double* pNew = m_buffers[i].get() + m_stored[i] - fresh;
      fresh = m_decimator.Process(v, pNew, static_cast<int>(fresh), m_buffers[i + 1].get() + m_stored[i + 1]);
      m_stored[i + 1] += fresh;
    }
    done += n;
  }
  // m_nCapacity is at least 16384 after EnsureCapacity, so a smaller maximum calls Compact after
  // each append.
  if (m_nMaxSize >= 1 && m_nCapacity > m_nMaxSize) Compact();
  return true;
}

int64_t CFrameQueue::PadLength(bool bLead) const {
  int64_t p = (m_frameLength[0] + 1) / 2;
  // Filtered output runs late by the delay, so fewer zeros go in front and more behind: F = 512
  // with a delay of 10 gives 246 and 266. The result can be zero or negative, and callers then add
  // nothing.
  if (m_filter.GetMode() != 0) p += bLead ? -m_filter.GetDelay() : m_filter.GetDelay();
  return p;
}

bool CFrameQueue::PadCentered() {
  if (m_nState != kReady) return Fail(kAnalyserBadState);
  // Read before Append, which makes the count positive and would turn leading zeros into an end of
  // data.
  const bool bHadData = m_stored[0] > 0;
  bool bAdded = true;
  if (m_flags & kCentred) {
    const int64_t p = PadLength(!bHadData);
    if (p >= 1) bAdded = Append(static_cast<const double*>(nullptr), RoundUpToSteps(p));
  }
  if (bHadData) m_nState = kEndOfData;
  return bAdded;
}

int64_t CFrameQueue::GetFrameCount() const {
  if (!IsReadable()) return -1;
  // Where the current frame ends among the kept samples. With F = 4, step 2 and 10 samples at
  // frame 0 it is 4, so (10 - 4) / 2 + 1 = 4 frames.
  const int64_t end = m_frameLength[0] + (m_nFrameIndex - m_nDiscardedFrames) * m_nStep;
  return end > m_stored[0] ? 0 : (m_stored[0] - end) / m_nStep + 1;
}

std::span<const double> CFrameQueue::Frame(int v) {
  if (!IsReadable()) return Fail(kAnalyserBadState), std::span<const double>();
  if (v < 0 || v > m_nSteps) return Fail(kAnalyserBadVersion), std::span<const double>();
  const size_t i = static_cast<size_t>(v);
  const int64_t offset = (m_nFrameIndex - m_nDiscardedFrames) * (m_nStep >> v);
  if (offset + m_frameLength[i] > m_stored[i]) return Fail(kAnalyserNotEnoughData), std::span<const double>();
  return {m_buffers[i].get() + m_nValuesPerSample * offset,
          static_cast<size_t>(m_nValuesPerSample) * static_cast<size_t>(m_frameLength[i])};
}

bool CFrameQueue::GetFrame(double* target, int* pLength, int v) {
  if (!IsReadable()) return Fail(kAnalyserBadState);
  if (!target) return Fail(kAnalyserNullPointer);
  const std::span<const double> frame = Frame(v);
  if (frame.empty()) return false;
  std::copy(frame.begin(), frame.end(), target);
  if (pLength) *pLength = m_frameLength[static_cast<size_t>(v)];
  return true;
}

bool CFrameQueue::GetFrame(float* target, int* pLength, int v) {
  if (!IsReadable()) return Fail(kAnalyserBadState);
  if (!target) return Fail(kAnalyserNullPointer);
  const std::span<const double> frame = Frame(v);
  if (frame.empty()) return false;
  std::transform(frame.begin(), frame.end(), target, [](double x) { return static_cast<float>(x); });
  if (pLength) *pLength = m_frameLength[static_cast<size_t>(v)];
  return true;
}

bool CFrameQueue::AdvanceFrame() {
  if (!IsReadable()) return Fail(kAnalyserBadState);
  ++m_nFrameIndex;
  return true;
}

int CFrameQueue::GetFrameLength(int v) const {
  if (!IsReadable() || v < 0 || v > m_nSteps) return -1;
  return m_frameLength[static_cast<size_t>(v)];
}

int CFrameQueue::GetStep(int v) const {
  if (!IsReadable() || v < 0 || v > m_nSteps) return -1;
  return m_nStep >> v;
}

int64_t CFrameQueue::GetFramePosition(int v) const {
  if (!IsReadable() || v < 0 || v > m_nSteps) return -1;
  // Counts from the first sample ever stored, leading zeros included, so Compact does not change
  // it.
  return static_cast<int64_t>(m_nStep >> v) * m_nFrameIndex;
}

bool CFrameQueue::CountFrames(int64_t n, int64_t* pUsable, int64_t* pFrames) {
  if (!IsReadable()) return Fail(kAnalyserBadState);
  if (n < 1) return Fail(kAnalyserBadCount);
  const int64_t usable = n >> m_nSteps << m_nSteps;
  int64_t total = usable;
  if (m_flags & kCentred) {
    // Must use the same lengths and rounding as PadCentered. F = 8, step 4 and 20 samples without
    // filter or stages get 4 zeros on each side, so (28 - 8) / 4 + 1 = 6 frames.
    for (const bool bLead : {true, false}) {
      const int64_t p = PadLength(bLead);
      if (p >= 1) total += RoundUpToSteps(p);
    }
  }
  if (pUsable) *pUsable = usable;
  if (pFrames) *pFrames = m_frameLength[0] > total ? 0 : 1 + (total - m_frameLength[0]) / m_nStep;
  return true;
}

void CFrameQueue::Compact() {
  if (!IsReadable() || !m_buffers[0] || m_nDiscardedFrames >= m_nFrameIndex) return;
  // Frames passed whose samples are all held in the coarsest version.
  const size_t coarsest = static_cast<size_t>(m_nSteps);
  const int64_t coarseStep = m_nStep >> m_nSteps;
  int64_t position = m_frameLength[coarsest];
  int64_t k = 0;
  // With F = 4, step 2, 10 samples and 3 frames passed, position goes 4, 6, 8, 10 and k ends at 3.
  while (position < m_stored[coarsest] && k < m_nFrameIndex - m_nDiscardedFrames) {
    position += coarseStep;
    ++k;
  }
  // A step longer than the frame may pass frames whose samples have not
  // all come yet: never drop more than a version holds.
  for (int v = 0; v <= m_nSteps; ++v) k = std::min(k, m_stored[static_cast<size_t>(v)] / (m_nStep >> v));
  if (k > 0) {
    m_nDiscardedFrames += k;
    for (int v = m_nSteps; v >= 0; --v) {
      const size_t i = static_cast<size_t>(v);
      // The same k goes from each version, so one discard count serves them all; step 16 and k = 3
      // drop 48, 24, 12 and 6 samples.
      const int64_t dropped = k * (m_nStep >> v);
      m_stored[i] -= dropped;
      double* pBuffer = m_buffers[i].get();
      // The target lies before the source, so copying from the front works although the ranges may
      // overlap.
      std::copy_n(pBuffer + m_nValuesPerSample * dropped, m_nValuesPerSample * m_stored[i], pBuffer);
    }
  }
  m_nCapacity = m_stored[0];
}
