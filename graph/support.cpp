/*
 * Turns data values into pixels and indexes, and carries rectangles and value ranges through
 * quarter turns and mirrors. The searches share one bisection that returns both neighbours, and
 * the pixel mappers share one linear loop that clamps before it converts to int. The rotation
 * helpers change the caller's rectangle or range in place, so what the caller passes in is already
 * in the turned frame afterwards. The key tests build on each other, a text key being whatever the
 * other classes leave over. Nothing here keeps state between calls.
 */
#include "graph/support.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/draw/virtual_keys.h"

namespace {

// Rounds to nearest, ties to even, without a library call per value, and
// keeps far-away values in int range.
inline int RoundToInt(double v) {
  // Near 1.5 * 2^52 neighbouring doubles are 1 apart, so the addition itself rounds the fraction
  // away and the subtraction restores the size: 2.5 gives 2, 3.5 gives 4. The clamp must come
  // first, because converting an out-of-range double to int is undefined.
  constexpr double kLimit = 1 << 30;
  constexpr double kMagic = 6755399441055744.0;  // 1.5 * 2^52
  v = v >= -kLimit ? (v > kLimit ? kLimit : v) : -kLimit;  // NaN (an empty range) too
  return static_cast<int>((v + kMagic) - kMagic);
}

// The offset is cut to an integer once, and only the scaled values are rounded. With products held
// to 2^30 and the base to 1e9 in size, the largest sum is 2073741824, which still fits an int. A
// NaN offset fails the comparison and takes the lower bound.
void MapLinear(std::span<const double> values, std::span<int> out, double scale, double offset) {
  const int base = offset >= -1e9 ? static_cast<int>(std::trunc(std::min(offset, 1e9))) : -1000000000;
  const size_t n = std::min(values.size(), out.size());
  for (size_t i = 0; i < n; ++i) out[i] = RoundToInt(values[i] * scale) + base;
}

}  // namespace

namespace {

// The indexes of the ascending values that bracket x (equal when x is one of
// them or lies outside the values).
std::pair<int, int> Bracket(std::span<const double> values, double x) {
  const int n = static_cast<int>(values.size());
  if (x <= values[0]) return {0, 0};
  if (x >= values[n - 1]) return {n - 1, n - 1};
  int lo = 0, hi = n - 1;
  // Here values[lo] < x < values[hi] holds, so the loop ends on two neighbours. For {1, 2, 3} and
  // 2.5, mid 1 moves lo up and the result is {1, 2}; an exact hit collapses both ends onto mid.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    if (values[mid] < x) lo = mid;
    else if (values[mid] > x) hi = mid;
    else lo = hi = mid;
  }
  return {lo, hi};
}

}  // namespace

int FindFloorIndex(std::span<const double> values, double x) { return Bracket(values, x).first; }

int FindCeilIndex(std::span<const double> values, double x) { return Bracket(values, x).second; }

int FindNearestIndex(std::span<const double> values, double x) {
  const auto [lo, hi] = Bracket(values, x);
  return std::abs(values[lo] - x) < std::abs(values[hi] - x) ? lo : hi;
}

void MapValuesToPixelsX(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect) {
  // With max equal to min the scale is infinite; the clamps in MapLinear turn the resulting
  // infinities and NaNs into bounded ints.
  const double scale = (rect.Width() - 1) / (max - min);
  MapLinear(values, out, scale, rect.left - min * scale);
}

void MapValuesToPixelsY(std::span<const double> values, std::span<int> out, double min, double max,
                        const platform::Rect& rect) {
  // The scale is negated because pixel rows grow downwards.
  const double scale = (rect.Height() - 1) / (max - min);
  MapLinear(values, out, -scale, rect.bottom + min * scale);
}

platform::Rect MapRectProportional(const platform::Rect& rect, const platform::Rect& reference,
                                   const platform::Rect& target) {
  auto place = [](int v, int from, int extent, int to, int toExtent) {
    // Floor of the value plus 0.5 rounds halves upwards for negative coordinates too, where a
    // plain cast would round towards zero. The reference extents are divisors and must not be
    // zero.
    return static_cast<int>(std::floor(double(v - from) / extent * toExtent + to + 0.5));
  };
  return {place(rect.left, reference.left, reference.Width(), target.left, target.Width()),
          place(rect.top, reference.top, reference.Height(), target.top, target.Height()),
          place(rect.right, reference.left, reference.Width(), target.left, target.Width()),
          place(rect.bottom, reference.top, reference.Height(), target.top, target.Height())};
}

platform::Transform RotationTransform(int angle, platform::Rect& rect) {
  platform::Transform t;
  switch (angle) {
    case 90: t = {0, -1, 1, 0, 0, double(rect.top + rect.bottom)}; break;
    case 180: t = {-1, 0, 0, -1, double(rect.left + rect.right), double(rect.top + rect.bottom)}; break;
    case 270: t = {0, 1, -1, 0, double(rect.left + rect.right), 0}; break;
    default: break;
  }
  // Exchanged only after the switch, since the offsets above need the edges of the unturned
  // rectangle.
  if (angle % 180 == 90 || angle % 180 == -90) rect = {rect.top, rect.left, rect.bottom, rect.right};
  return t;
}

void SetRotationTransform(int angle, platform::Rect& rect, platform::DrawingContext& dc) {
  dc.SetTransform(RotationTransform(angle, rect));
}

platform::Transform RotationMirrorTransform(int angle, bool mirrorX, bool mirrorY, platform::Rect& rect) {
  platform::Transform t = RotationTransform(angle, rect);
  // The mirror acts first, in the turned frame: x -> left + right - x.
  const double sx = mirrorX ? -1 : 1, sy = mirrorY ? -1 : 1;
  // RotationTransform has already exchanged rect, so these sums belong to the turned frame. For x
  // from 10 to 110 the offset is 120, which sends 10 to 110 and back.
  const double ex = mirrorX ? rect.left + rect.right : 0, ey = mirrorY ? rect.top + rect.bottom : 0;
  return {t.m11 * sx, t.m12 * sx, t.m21 * sy, t.m22 * sy, t.m11 * ex + t.m21 * ey + t.dx,
          t.m12 * ex + t.m22 * ey + t.dy};
}

void RotateRangeMapping(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                        double ymin, double ymax, int angle) {
  if (angle > 270 && angle % 90 == 0) angle -= 360;
  const double xr = xmax - xmin, yr = ymax - ymin;
  // Each result of a quarter turn reads the other axis, so the inputs are copied before the first
  // assignment. Quarter turns scale by the ratio of the two ranges and return the ends of an
  // ascending rectangle in descending order; the half turn keeps them ascending.
  const double ox0 = x0, ox1 = x1, oy0 = y0, oy1 = y1;
  switch (angle) {
    case 90:
      x0 = xmax - (oy0 - ymin) / yr * xr;
      x1 = xmax - (oy1 - ymin) / yr * xr;
      y0 = (ox1 - xmin) / xr * yr + ymin;
      y1 = (ox0 - xmin) / xr * yr + ymin;
      break;
    case 180:
      x0 = xmax - (ox1 - xmin);
      x1 = xmax - (ox0 - xmin);
      y0 = ymax - (oy1 - ymin);
      y1 = ymax - (oy0 - ymin);
      break;
    case 270:
      x0 = (oy1 - ymin) / yr * xr + xmin;
      x1 = (oy0 - ymin) / yr * xr + xmin;
      y0 = ymax - (ox0 - xmin) / xr * yr;
      y1 = ymax - (ox1 - xmin) / xr * yr;
      break;
    default: break;
  }
}

void MirrorRange(double& x0, double& x1, double& y0, double& y1, double xmin, double xmax,
                 double ymin, double ymax, bool mirrorX, bool mirrorY) {
  if (mirrorX) {
    const double old0 = x0;
    // The ends trade places so that an ascending pair stays ascending: 1..2 within 0..10 becomes
    // 8..9.
    x0 = xmin + xmax - x1;
    x1 = xmin + xmax - old0;
  }
  if (mirrorY) {
    const double old0 = y0;
    y0 = ymin + ymax - y1;
    y1 = ymin + ymax - old0;
  }
}

void SafePolyline(platform::DrawingContext& dc, std::span<const platform::Point> points,
                  platform::Color color) {
  constexpr size_t kRun = 1000;
  if (points.empty()) return;
  if (points.size() == 1) {
    dc.SetPixel(points[0], color);
    return;
  }
  // Stepping by one less than the run length repeats the last point as the next first one, leaving
  // no gap. The condition needs two points left, so exactly 1000 points make one run and no stray
  // single point follows.
  for (size_t start = 0; start + 1 < points.size(); start += kRun - 1)
    dc.Polyline(points.subspan(start, std::min(kRun, points.size() - start)));
}

platform::Color InvertColor(platform::Color color) { return color ^ 0x00FFFFFFu; }

int GetDecimalPlaces(double x) {
  // For 0.05 the logarithm is about -1.3, its floor -2, hence 2 places. Zero gives minus infinity
  // and a negative x gives NaN; both end as 0.
  const double e = std::floor(std::log10(x));
  return e <= 0 && std::isfinite(e) ? static_cast<int>(-e) : 0;
}

bool IsFunctionKey(int key) { return key >= platform::VK_F1 && key <= platform::VK_F24; }

bool IsNavigationKey(int key) {
  // The range test relies on the contiguous codes from page up to delete, which include the
  // arrows, home, end and insert. Space lies just below it and stays a text key.
  return key == platform::VK_TAB || key == platform::VK_CLEAR || key == platform::VK_RETURN ||
         key == platform::VK_ESCAPE || (key >= platform::VK_PRIOR && key <= platform::VK_DELETE);
}

bool IsLockKey(int key) {
  return key == platform::VK_CAPITAL || key == platform::VK_NUMLOCK || key == platform::VK_SCROLL;
}

bool IsTextKey(int key, bool modifierHeld) {
  return !modifierHeld && !IsFunctionKey(key) && !IsNavigationKey(key) && !IsLockKey(key);
}
