#include "dialogs/dialog_layout.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Near(double value) { return static_cast<int32_t>(std::trunc(value + 0.5)); }

// One axis: a move of both edges, then a growth of the far edge.
void ResizeAxis(int32_t& low, int32_t& high, int moveLevel, int growLevel, int32_t growth, double ratio) {
  switch (moveLevel) {
    case 1: low += growth / 2; high += growth / 2; break;
    case 2: low += growth; high += growth; break;
    case 3: {
      const int32_t nExtent = high - low;
      low = Near(low * ratio);
      high = low + nExtent;
      break;
    }
    default: break;
  }
  switch (growLevel) {
    case 1: high += growth / 2; break;
    case 2: high += growth; break;
    case 3: high = low + Near((high - low) * ratio); break;
    default: break;
  }
}

}  // namespace

int32_t UnitsToPixels(int64_t units, int32_t charExtent) {
  return static_cast<int32_t>(units * charExtent * 17 / 1000);
}

SPixelRect LayoutControlRect(const SItemUnits& item, const SDialogMargins& margins, SCharSize chars) {
  const int64_t nLeft = int64_t{margins.m_nLeft} + item.m_nX;
  const int64_t nTop = int64_t{margins.m_nTop} + item.m_nY;
  return {UnitsToPixels(nLeft, chars.m_nWidth) + 1, UnitsToPixels(nTop, chars.m_nHeight) + 1,
          UnitsToPixels(nLeft + item.m_nWidth, chars.m_nWidth) - 1,
          UnitsToPixels(nTop + item.m_nHeight, chars.m_nHeight) - 1};
}

SPixelRect LayoutClientRect(int32_t maxRight, int32_t maxBottom, const SDialogMargins& margins, SCharSize chars) {
  return {0, 0, UnitsToPixels(int64_t{margins.m_nRight} + margins.m_nLeft + maxRight, chars.m_nWidth),
          UnitsToPixels(int64_t{margins.m_nBottom} + margins.m_nTop + maxBottom, chars.m_nHeight)};
}

int32_t MarginUnits(double units, int32_t old) {
  if (!(units >= 0.0)) return old;  // negative or not a number
  return Near(std::min(units, 30000.0) * 100.0);
}

SPixelRect ResizeControlRect(const SPixelRect& laid, uint8_t flags, int32_t firstWidth, int32_t firstHeight,
                             int32_t cx, int32_t cy) {
  SPixelRect rect = laid;
  if (flags == 0 || firstWidth <= 0 || firstHeight <= 0) return rect;
  const int32_t nWidth = std::max(cx, firstWidth);
  const int32_t nHeight = std::max(cy, firstHeight);
  const double fx = static_cast<double>(nWidth) / firstWidth;
  const double fy = static_cast<double>(nHeight) / firstHeight;
  ResizeAxis(rect.m_nLeft, rect.m_nRight, (flags >> 2) & 3, (flags >> 6) & 3, nWidth - firstWidth, fx);
  ResizeAxis(rect.m_nTop, rect.m_nBottom, flags & 3, (flags >> 4) & 3, nHeight - firstHeight, fy);
  return rect;
}
