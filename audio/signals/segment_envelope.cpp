/*
 * Turns pairs of position and value into a gain curve and multiplies interleaved samples by it.
 * Build resolves, checks and sorts the pairs into ascending points from 0 to the length; GainAt
 * and Apply find the interval around a position and let Between interpolate. Without points the
 * gain is 1.
 */
#include "audio/signals/segment_envelope.h"

#include <algorithm>
#include <cmath>

bool CSegmentEnvelope::Build(std::vector<std::pair<int64_t, double>> pairs, int64_t length, Shape shape) {
  // Cleared first, so a refused list leaves an empty envelope, not the previous curve.
  m_points.clear();
  // The excess is cut in the order given, before sorting.
  if (pairs.size() > kMaxPairs) pairs.resize(kMaxPairs);
  for (auto& [position, value] : pairs) {
    // Negative positions count from the end: -100 in a length of 1000 is 900.
    if (position < 0) position += length;
    if (position < 0 || position > length) return false;
  }
  if (pairs.empty()) return true;
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Equal positions would give Between a span of 0 to divide by.
  for (size_t i = 1; i < pairs.size(); ++i)
    if (pairs[i].first == pairs[i - 1].first) return false;
  std::vector<Point> points;
  // Ends without a pair are set to zero: a single pair (500, 1) in a length of 1000 rises from 0
  // and falls back to 0.
  if (pairs.front().first > 0) points.push_back({0, 0.0f});
  for (const auto& [position, value] : pairs) points.push_back({position, static_cast<float>(value)});
  if (pairs.back().first < length) points.push_back({length, 0.0f});
  m_points = std::move(points);
  m_nShape = shape;
  return true;
}

double CSegmentEnvelope::Between(const Point& a, const Point& b, int64_t x) const {
  const double span = static_cast<double>(b.position - a.position);
  if (m_nShape == kCosine) {
    if (a.value == b.value) return a.value;
    const int64_t middle = (a.position + b.position) / 2;
    const double pi = 4.0 * std::atan(1.0);
    // The sine runs from -pi/2 to pi/2 over the interval, so the curve is flat at both points and
    // steepest in the middle.
    return (static_cast<double>(a.value) + b.value) / 2.0 +
           (static_cast<double>(b.value) - a.value) / 2.0 * std::sin(static_cast<double>(x - middle) * pi / span);
  }
  return a.value + static_cast<double>(x - a.position) * (static_cast<double>(b.value) - a.value) / span;
}

double CSegmentEnvelope::GainAt(int64_t position) const {
  if (Empty()) return 1.0;
  auto next = std::upper_bound(m_points.begin(), m_points.end(), position,
                               [](int64_t x, const Point& p) { return x < p.position; });
  if (next == m_points.begin() || next == m_points.end()) return next == m_points.end() ? m_points.back().value : 1.0;
  return Between(*(next - 1), *next, position);
}

void CSegmentEnvelope::Apply(int64_t position, int64_t frames, int channels, float* samples) const {
  if (Empty()) return;
  // The first interval whose end lies beyond the block's first frame.
  size_t i = 1;
  while (i < m_points.size() && m_points[i].position <= position) ++i;
  if (i == m_points.size()) return;
  for (int64_t f = 0; f < frames; ++f) {
    const int64_t x = position + f;
    while (i + 1 < m_points.size() && m_points[i].position <= x) ++i;
    const float gain = static_cast<float>(Between(m_points[i - 1], m_points[i], x));
    for (int c = 0; c < channels; ++c) samples[f * channels + c] *= gain;
  }
}
