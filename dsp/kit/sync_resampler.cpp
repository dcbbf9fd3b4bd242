/*
 * Computes once, in Create, the fractional input position of each output, then evaluates the
 * signal there. ResampleFloat does this for a whole signal in memory. For streaming,
 * CreateInputQueue comes first, the caller adds samples, and Read delivers what GetAvailableCount
 * allows, with m_nRead marking the next output. Both paths interpolate through Interpolate, except
 * in copy mode, where Read passes queued samples on unchanged.
 */
#include "dsp/kit/sync_resampler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "dsp/kit/sync_channel.h"

namespace {

// The most outputs one resampler makes: as many as a matrix holds.
constexpr double kMaxOutputs = 268435456.0;

// Linear interpolation of y at x within the ascending list xs, walking the
// segment index forward (the queries rise).
double InterpolateForward(const std::vector<double>& xs, const std::vector<double>& ys, double x, size_t& segment) {
  // The list needs at least two points. An x outside it is extrapolated along the first or last
  // segment.
  const size_t last = xs.size() - 1;
  while (segment + 1 < last && xs[segment + 1] < x) ++segment;
  const double span = xs[segment + 1] - xs[segment];
  // Two points at the same x would divide by zero, so the first one's value is taken.
  if (!(span > 0.0)) return ys[segment];
  return ys[segment] + (x - xs[segment]) / span * (ys[segment + 1] - ys[segment]);
}

}  // namespace

std::unique_ptr<CSyncResampler> CSyncResampler::Create(const CSyncChannel& reference, const CSyncChannel& channel,
                                                       double rate, int halfWidth, int trimStart, int trimEnd) {
  int r0 = reference.m_nOffset;
  int m = reference.m_nAlignedCount;
  const int a = std::max(trimStart, 0);
  const int b = std::max(trimEnd, 0);
  // The trims count only if at least two events remain: of 10 events, trims of 2 and 3 leave 5,
  // while trims of 5 and 4 would leave one and are ignored.
  if ((a > 0 || b > 0) && m - a - b > 1) {
    r0 += a;
    m -= a + b;
  }
  const std::vector<double>& refTimes = reference.EventTimes();
  if (r0 < 0 || m < 2 || r0 + m > reference.Count() || reference.MergedTimes().size() < 2 ||
      channel.MergedTimes().size() < 2)
    return nullptr;
  // Rounding inward keeps the outputs within the aligned run: reference times 0.25 to 1.5 at rate
  // 10 give samples 3 to 15, 13 outputs.
  const double first = std::ceil(rate * refTimes[r0]);
  const double last = std::trunc(rate * refTimes[r0 + m - 1]);
  const double count = last - first + 1.0;
  // NaN fails this form of the test too. The bound on first, 2^30, makes the conversion to int
  // below valid.
  if (!(count >= 1.0 && count <= kMaxOutputs && std::fabs(first) < kMaxOutputs * 4)) return nullptr;

  std::unique_ptr<CSyncResampler> resampler(new (std::nothrow) CSyncResampler);
  if (!resampler) return nullptr;
  resampler->m_nFirst = static_cast<int>(first);
  resampler->m_dRate = rate;
  resampler->m_nHalfWidth = halfWidth;
  try {
    resampler->m_positions.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  size_t refSegment = 0;
  size_t channelSegment = 0;
  for (size_t j = 0; j < resampler->m_positions.size(); ++j) {
    const double t = (first + static_cast<double>(j)) / rate;
    const double p = InterpolateForward(reference.MergedTimes(), reference.MergedPositions(), t, refSegment);
    // An event has a different index in each channel: reference position 12.25 with a lag of 2 is
    // position 10.25 here. The channel's merged lists are then passed in swapped order, to go from
    // position back to time.
    const double q = p - channel.m_nOffset;
    const double time = InterpolateForward(channel.MergedPositions(), channel.MergedTimes(), q, channelSegment);
    resampler->m_positions[j] = time * rate;
  }
  // Input positions count samples of a signal whose length an int holds.
  const double needed = std::trunc(resampler->m_positions.back()) + halfWidth + 1;
  // Negated so that NaN is refused, and tested before the conversion to int, which would be
  // undefined for a value out of range.
  if (!(needed < 2147483647.0) || !(resampler->m_positions.front() > -2147483648.0)) return nullptr;
  resampler->m_nInputNeeded = static_cast<int>(std::max(needed, 0.0));
  return resampler;
}

// Since sin(pi (f - k)) is sin(pi f) with the sign (-1)^k, the sine is computed once after the
// loop and the loop only alternates signs and divides by f - k. At f = 0.5 the samples k = 0 and k
// = 1 both get the weight 2 / pi = 0.637.
template <typename T>
double CSyncResampler::Interpolate(const T* x, int n, double position, int halfWidth, int64_t base) {
  const double whole = std::trunc(position);
  const double f = position - whole;
  const long long i0 = static_cast<long long>(whole) - base;
  auto at = [&](long long i) { return i >= 0 && i < n ? static_cast<double>(x[i]) : 0.0; };
  // The term k = 0 would divide by zero here.
  if (f == 0.0) return at(i0);
  double sum = 0.0;
  for (int k = -halfWidth; k <= halfWidth; ++k) {
    const double term = at(i0 + k) / (f - k);
    sum += (k & 1) ? -term : term;
  }
  return std::sin(std::numbers::pi * f) / std::numbers::pi * sum;
}

// The template bodies stand in this source file, so other files can link only to the types
// instantiated here, and likewise for Read below.
template double CSyncResampler::Interpolate<float>(const float*, int, double, int, int64_t);
template double CSyncResampler::Interpolate<double>(const double*, int, double, int, int64_t);

float* CSyncResampler::ResampleFloat(const float* signal, int n, float* target) const {
  if (signal == nullptr) return nullptr;
  if (target == nullptr) target = new (std::nothrow) float[m_positions.size()];
  if (target == nullptr) return nullptr;
  for (size_t j = 0; j < m_positions.size(); ++j)
    target[j] = static_cast<float>(Interpolate(signal, n, m_positions[j], m_nHalfWidth));
  return target;
}

// A second call destroys the earlier queue, so a pointer returned before must no longer be used.
CFrameQueue* CSyncResampler::CreateInputQueue(bool doubleInput, bool copyMode) {
  const int length = 8 * m_nHalfWidth + 4;
  m_queue.reset(new (std::nothrow) CFrameQueue);
  m_nRead = 0;
  m_bCopyMode = copyMode;
  if (m_queue && m_queue->Init(doubleInput ? 0x3 : 0x0, length, length, -1, 0, 0.45, 0.4)) return m_queue.get();
  m_queue.reset();
  return nullptr;
}

int CSyncResampler::GetAvailableCount() const {
  if (!m_queue || IsFinished()) return 0;
  const int64_t frames = m_queue->GetFrameCount();
  if (frames < 0) return 0;
  const int64_t start = m_queue->GetFramePosition(0);
  const int64_t end = start + m_queue->GetStep(0) * frames;
  const int remaining = Count() - m_nRead;
  if (m_bCopyMode) {
    const int64_t next = static_cast<int64_t>(m_nFirst) + m_nRead;
    if (start > next) return 0;
    return static_cast<int>(std::clamp<int64_t>(end - next, 0, remaining));
  }
  // An output with integer part i0 needs the samples i0 - K to i0 + K, all within start to end -
  // 1. With K = 16 and end = 132, position 115.9 is available (115 + 16 = 131) and 116.0 is not.
  if (static_cast<double>(start) > std::trunc(m_positions[m_nRead]) - m_nHalfWidth) return 0;
  int n = 0;
  while (n < remaining && std::trunc(m_positions[m_nRead + n]) + m_nHalfWidth < static_cast<double>(end)) ++n;
  return n;
}

template <typename T>
int CSyncResampler::Read(T* target, int capacity) {
  const int n = GetAvailableCount();
  if (n == 0) return 0;
  if (target == nullptr || capacity < n) return -1;
  CFrameQueue& queue = *m_queue;
  const int64_t step = queue.GetStep(0);
  if (m_bCopyMode) {
    const int64_t next = static_cast<int64_t>(m_nFirst) + m_nRead;
    while (queue.GetFramePosition(0) + step <= next) queue.AdvanceFrame();
    int64_t start = queue.GetFramePosition(0);
    std::span<const double> frame = queue.Frame(0);
    for (int j = 0; j < n; ++j) {
      // Frame length and step are equal, so the frames adjoin: with a step of 132, sample 140 is
      // element 8 of the frame that starts at 132.
      if (next + j - start >= step) {
        queue.AdvanceFrame();
        start += step;
        frame = queue.Frame(0);
      }
      target[j] = static_cast<T>(frame[static_cast<size_t>(next + j - start)]);
    }
  } else {
    const int64_t base = queue.GetFramePosition(0);
    const int64_t frames = queue.GetFrameCount();
    m_block.clear();
    for (int64_t f = 0; f < frames; ++f) {
      const std::span<const double> frame = queue.Frame(0);
      m_block.insert(m_block.end(), frame.begin(), frame.end());
      // The last frame stays in the queue for the next read. The first output left over has i0 + K
      // at or past the end, so it reaches back at most 2K samples from there, well within a frame
      // of 8K + 4.
      if (f + 1 < frames) queue.AdvanceFrame();
    }
    const int length = static_cast<int>(m_block.size());
    for (int j = 0; j < n; ++j)
      target[j] = static_cast<T>(Interpolate(m_block.data(), length, m_positions[m_nRead + j], m_nHalfWidth, base));
  }
  queue.Compact();
  m_nRead += n;
  return n;
}

template int CSyncResampler::Read<float>(float*, int);
template int CSyncResampler::Read<double>(double*, int);
