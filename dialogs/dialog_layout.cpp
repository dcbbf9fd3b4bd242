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

// The client's extent along one axis: the margins and the farthest
// control's grid line; or, with room all round, up to the farthest
// control's edge, then as much room as the nearest control has before it,
// with the far margin in place of the near one (edges as LayoutControlRect
// puts them).
int32_t ClientExtent(int32_t nearMargin, int32_t farMargin, int32_t nearest, int32_t farthest, int32_t charExtent,
                     bool bRoomAllRound) {
  if (!bRoomAllRound) return UnitsToPixels(int64_t{farMargin} + nearMargin + farthest, charExtent);
  const int32_t nFarEdge = UnitsToPixels(int64_t{nearMargin} + farthest, charExtent) - 1;
  const int32_t nNearEdge = UnitsToPixels(int64_t{nearMargin} + nearest, charExtent) + 1;
  const int32_t nRoom = std::max(0, nNearEdge - UnitsToPixels(nearMargin, charExtent));
  return nFarEdge + nRoom + UnitsToPixels(farMargin, charExtent);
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

void SControlSpan::Add(const SItemUnits& item) {
  m_nLeft = m_bEmpty ? item.m_nX : std::min(m_nLeft, item.m_nX);
  m_nTop = m_bEmpty ? item.m_nY : std::min(m_nTop, item.m_nY);
  m_nRight = std::max(m_nRight, item.m_nX + item.m_nWidth);
  m_nBottom = std::max(m_nBottom, item.m_nY + item.m_nHeight);
  m_bEmpty = false;
}

SPixelRect LayoutClientRect(const SControlSpan& span, const SDialogMargins& margins, SCharSize chars,
                            bool bRoomAllRound) {
  return {0, 0,
          ClientExtent(margins.m_nLeft, margins.m_nRight, span.m_nLeft, span.m_nRight, chars.m_nWidth, bRoomAllRound),
          ClientExtent(margins.m_nTop, margins.m_nBottom, span.m_nTop, span.m_nBottom, chars.m_nHeight,
                       bRoomAllRound)};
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
