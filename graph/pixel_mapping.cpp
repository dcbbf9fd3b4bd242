/*
 * Turns data values into pixel positions and carries rectangles from one frame to another. The X
 * and Y mappings each reduce their range and rectangle to a scale and an offset, which one shared
 * loop applies. Extreme, infinite and NaN values are clamped on the way, so each result fits an
 * int.
 */
#include "graph/pixel_mapping.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds to nearest, ties to even, without a library call per value, and
// keeps far-away values in int range.
inline int RoundToInt(double v) {
  // 2^30 plus the largest base of 1e9 is 2073741824, still below the int maximum, so the sum in
  // MapLinear can't overflow.
  constexpr double kLimit = 1 << 30;
  // Near this size doubles are 1 apart, so the addition itself rounds off the fraction and the
  // subtraction leaves a whole number: 2.5 gives 2, 3.5 gives 4. Compiler options that let
  // floating-point sums be reordered would break it.
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  v = v >= -kLimit ? (v > kLimit ? kLimit : v) : -kLimit;  // NaN (an empty range) too
  return static_cast<int>((v + kMagic) - kMagic);
}

void MapLinear(std::span<const double> values, std::span<int> out, double scale, double offset) {
  // The offset loses its fraction before the rounded values are added: 10.7 shifts by 10. A NaN
  // offset fails the comparison and takes the lower limit.
  const int base = offset >= -1e9 ? static_cast<int>(std::trunc(std::min(offset, 1e9))) : -1000000000;
  const size_t n = std::min(values.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = RoundToInt(values[i] * scale) + base;
}

}  // namespace

void MapValuesToPixelsX(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect) {
  const double scale = (rect.Width() - 1) / (max - min);
  MapLinear(values, out, scale, rect.left - min * scale);
}

void MapValuesToPixelsY(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect) {
  const double scale = (rect.Height() - 1) / (max - min);
  // The negated scale turns the axis over: for rows 10 to 61 and a range of 0 to 10, 10 gives -50
  // + 61 = 11.
  MapLinear(values, out, -scale, rect.bottom + min * scale);
}

platform::Rect MapRectProportional(const platform::Rect& rect, const platform::Rect& reference,
                                   const platform::Rect& target) {
  auto place = [](int v, int from, int extent, int to, int toExtent) {
    return static_cast<int>(std::floor(double(v - from) / extent * toExtent + to + 0.5));
  };
  return {place(rect.left, reference.left, reference.Width(), target.left, target.Width()),
          place(rect.top, reference.top, reference.Height(), target.top, target.Height()),
          place(rect.right, reference.left, reference.Width(), target.left, target.Width()),
          place(rect.bottom, reference.top, reference.Height(), target.top, target.Height())};
}
