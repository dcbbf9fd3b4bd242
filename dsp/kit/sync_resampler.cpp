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
  const size_t last = xs.size() - 1;
  while (segment + 1 < last && xs[segment + 1] < x) ++segment;
  const double span = xs[segment + 1] - xs[segment];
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
  if ((a > 0 || b > 0) && m - a - b > 1) {
    r0 += a;
    m -= a + b;
  }
  const std::vector<double>& refTimes = reference.EventTimes();
  if (r0 < 0 || m < 2 || r0 + m > reference.Count() || reference.MergedTimes().size() < 2 ||
      channel.MergedTimes().size() < 2)
    return nullptr;
  const double first = std::ceil(rate * refTimes[r0]);
  const double last = std::trunc(rate * refTimes[r0 + m - 1]);
  const double count = last - first + 1.0;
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
    const double q = p - channel.m_nOffset;
    const double time = InterpolateForward(channel.MergedPositions(), channel.MergedTimes(), q, channelSegment);
    resampler->m_positions[j] = time * rate;
  }
  const double needed = std::trunc(resampler->m_positions.back()) + halfWidth + 1;
  if (!(needed < 2147483647.0)) return nullptr;
  resampler->m_nInputNeeded = static_cast<int>(std::max(needed, 0.0));
  return resampler;
}

template <typename T>
double CSyncResampler::Interpolate(const T* x, int n, double position, int halfWidth) {
  const double whole = std::trunc(position);
  const double f = position - whole;
  const long long i0 = static_cast<long long>(whole);
  auto at = [&](long long i) { return i >= 0 && i < n ? static_cast<double>(x[i]) : 0.0; };
  if (f == 0.0) return at(i0);
  double sum = 0.0;
  for (int k = -halfWidth; k <= halfWidth; ++k) {
    const double term = at(i0 + k) / (f - k);
    sum += (k & 1) ? -term : term;
  }
  return std::sin(std::numbers::pi * f) / std::numbers::pi * sum;
}

template double CSyncResampler::Interpolate<float>(const float*, int, double, int);
template double CSyncResampler::Interpolate<double>(const double*, int, double, int);

float* CSyncResampler::ResampleFloat(const float* signal, int n, float* target) const {
  if (signal == nullptr) return nullptr;
  if (target == nullptr) target = new (std::nothrow) float[m_positions.size()];
  if (target == nullptr) return nullptr;
  for (size_t j = 0; j < m_positions.size(); ++j)
    target[j] = static_cast<float>(Interpolate(signal, n, m_positions[j], m_nHalfWidth));
  return target;
}
