#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// The gain curve of a sequence segment: points (frame, gain) from frame 0 to
// the segment's length, joined linearly or by raised cosines.
class CSegmentEnvelope {
 public:
  enum Shape { kLinear = 0, kCosine = 1, kLinearE = 2 };
  static constexpr int kMaxPairs = 8;

  // From (position, value) pairs: a negative position counts back from the
  // end. Uses the first eight pairs; false for a position beyond the length
  // or two equal positions. No pairs: an envelope that is not there (Empty).
  bool Build(std::vector<std::pair<int64_t, double>> pairs, int64_t length, Shape shape);
  bool Empty() const { return m_points.size() < 2; }

  // Multiplies the frames of a block that starts at segment position
  // `position` (interleaved channels). Each gain comes from its position, so
  // a long fade never stalls.
  void Apply(int64_t position, int64_t frames, int channels, float* samples) const;
  double GainAt(int64_t position) const;

 private:
  struct Point {
    int64_t position;
    float value;
  };
  double Between(const Point& a, const Point& b, int64_t x) const;

  std::vector<Point> m_points;
  Shape m_nShape = kLinear;
};
