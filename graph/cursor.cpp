/*
 * Holds a graph cursor's position and moves it by values, by pixels or along the points of a data
 * set. Without a data set, moves end in SetPosition, which applies the bounds; with one, MoveTo
 * and MoveByPixels choose a point index and GetX and GetY fetch the coordinates from that point.
 * Screen conversions go through GetAxisMap, which says for a rotation and mirroring which axis is
 * horizontal and which run backwards. The drag state limits a free cursor to one axis, and the
 * harmonic styles divide the dragged value by the harmonic number.
 */
#include "graph/cursor.h"

#include <algorithm>
#include <cstdlib>

#include "platform/messages/message_box.h"

CCursor::CCursor(const SCursorSettings& s, bool ownRange)
    : CCoordinateObject(ownRange),
      m_x(s.xMin),
      m_y(s.yMin),
      m_pairIndex(s.pairIndex),
      m_screenNormal(s.colors.screenNormal),
      m_screenActive(s.colors.screenActive),
      m_printNormal(s.colors.printNormal),
      m_printActive(s.colors.printActive),
      m_style(s.style) {
  // For each axis the range precedes the view, which is clamped to it, and both precede
  // SetPosition, which needs the final bounds.
  CCoordinateObject::SetRange(AxisBit(kAxisX), s.xMin, s.xMax);
  SetView(AxisBit(kAxisX), s.xMin, s.xMax);
  CCoordinateObject::SetRange(AxisBit(kAxisY), s.yMin, s.yMax);
  SetView(AxisBit(kAxisY), s.yMin, s.yMax);
  SetPosition(s.x, s.y);
  SetVisible(true);
  const int height = GetScreenHeight();
  // Screens 768 high give 5, 1024 give 6, and 1080 give 7.
  m_markerSize = height <= 800 ? 5 : height <= 1024 ? 6 : 7;
}

void CCursor::SetUnits(std::wstring xUnit, std::wstring yUnit) {
  m_xUnit = std::move(xUnit);
  m_yUnit = std::move(yUnit);
}

void CCursor::SetScreenColors(platform::Color normal, platform::Color active) {
  m_screenNormal = normal;
  m_screenActive = active;
}

void CCursor::SetPrintColors(platform::Color normal, platform::Color active) {
  m_printNormal = normal;
  m_printActive = active;
}

void CCursor::SetClampMode(int mode) {
  // Mode 0 lets the cursor leave its bounds, 2 holds it within the limits used for drawing, and
  // other modes within the full range. The position is not adjusted until the next placement.
  m_visibleBounds = mode == 2;
  m_clamp = mode != 0;
}

void CCursor::EndDrag() {
  // An idle cursor stays idle; a drag limited to one axis is released to both.
  if (m_dragState != kIdle) m_dragState = kBoth;
}

void CCursor::BeginDrag() { m_dragState = m_style == 0 ? kOnlyX : m_style == 1 ? kOnlyY : kBoth; }

void CCursor::SetDragModeOnScreen(int mode) {
  // At 90 and 270 degrees the x axis is vertical on the screen, so the screen directions of modes
  // 2 and 3 swap axes. Modes 0 and 1 are stored directly as states.
  const bool turned = GetRotation() % 180 != 0;
  switch (mode) {
    case 0:
    case 1: m_dragState = mode; break;
    case 2: m_dragState = turned ? kOnlyX : kOnlyY; break;  // screen-vertical
    case 3: m_dragState = turned ? kOnlyY : kOnlyX; break;  // screen-horizontal
    default: m_dragState = kBoth; break;
  }
}

CCursor::Bounds CCursor::GetBounds() const {
  // These getters follow the range mode, so in the overview they give the full range as well.
  if (m_visibleBounds) return {GetXMin(), GetXMax(), GetYMin(), GetYMax()};
  return {X().RangeMin(), X().RangeMax(), Y().RangeMin(), Y().RangeMax()};
}

void CCursor::SetPosition(double x, double y) {
  m_inside = true;
  const Bounds b = GetBounds();
  // Clamped, the cursor always counts as inside. Unclamped, x = 12 in bounds 0..10 is kept as 12
  // and only m_inside records that it is out.
  if (m_clamp) {
    m_x = x >= b.xHi ? b.xHi : x <= b.xLo ? b.xLo : x;
    m_y = y >= b.yHi ? b.yHi : y <= b.yLo ? b.yLo : y;
    return;
  }
  m_x = x;
  m_y = y;
  if (x < b.xLo || x > b.xHi || y < b.yLo || y > b.yHi) m_inside = false;
}

double CCursor::GetX() {
  if (m_dataSet) {
    const int last = m_dataSet->GetLastPointIndex();
    // The coordinate is copied into m_x, so the cursor follows changed data and keeps its last
    // place when the set is detached. An index of -1 or one past the last point leaves m_x as it
    // was.
    if (last >= 0 && m_pointIndex >= 0 && m_pointIndex <= last) m_x = m_dataSet->GetPointX(m_pointIndex);
  }
  return m_x;
}

double CCursor::GetY() {
  if (m_dataSet) {
    const int last = m_dataSet->GetLastPointIndex();
    if (last >= 0 && m_pointIndex >= 0 && m_pointIndex <= last) m_y = m_dataSet->GetPointY(m_pointIndex);
  }
  return m_y;
}

int CCursor::GetScreenStyle() {
  if (m_style < 0 || m_style > 9) {
    // Once per cursor, not on every repaint.
    if (!m_styleReported) platform::ShowMessageBox(kBadStyleText, L"zeq", platform::MB_OK);
    m_styleReported = true;
    return m_style;
  }
  if (GetRotation() % 180 == 0) return m_style;
  // A quarter turn exchanges styles 0 and 1, 2 and 3, 6 and 7, 8 and 9, while 4 and 5 stay. The
  // range test above also guards this index.
  static constexpr int kTurned[10] = {1, 0, 3, 2, 4, 5, 7, 6, 9, 8};
  return kTurned[m_style];
}

CCursor::AxisMap CCursor::GetAxisMap() {
  // Bit 0 mirrors x and bit 1 mirrors y. The flips are relative to x growing rightwards or
  // upwards, and likewise y: at 90 degrees unmirrored, x runs up and y runs from right to left.
  // Rotations other than these four, 360 included, make the map invalid, and the conversions then
  // return 0.
  const int m = GetMirror();
  const bool mx = (m & 1) != 0, my = (m & 2) != 0;
  switch (GetRotation()) {
    case 0: return {true, true, mx, my};
    case 90: return {true, false, mx, !my};
    case 180: return {true, true, !mx, !my};
    case 270: return {true, false, !mx, my};
    default: return {false, true, false, false};
  }
}

int CCursor::ValueToScreenX(double x, double y, const platform::Rect& rect) {
  const AxisMap map = GetAxisMap();
  if (!map.valid) return 0;
  const int p = map.xHorizontal ? ValueToPixelX(x, GetXMin(), GetXMax(), rect)
                                : ValueToPixelX(y, GetYMin(), GetYMax(), rect);
  const bool flip = map.xHorizontal ? map.flipX : map.flipY;
  // Reflects within the rectangle, whose right edge is exclusive: with left 10 and right 110,
  // column 10 becomes 109.
  return flip ? rect.left + rect.right - 1 - p : p;
}

int CCursor::ValueToScreenY(double x, double y, const platform::Rect& rect) {
  const AxisMap map = GetAxisMap();
  if (!map.valid) return 0;
  const int q = map.xHorizontal ? ValueToPixelY(y, GetYMin(), GetYMax(), rect)
                                : ValueToPixelY(x, GetXMin(), GetXMax(), rect);
  const bool flip = map.xHorizontal ? map.flipY : map.flipX;
  return flip ? rect.top + rect.bottom - 1 - q : q;
}

double CCursor::ScreenToValueX(int h, int v, const platform::Rect& rect) {
  const AxisMap map = GetAxisMap();
  if (!map.valid) return 0.0;
  const double lo = GetXMin(), hi = GetXMax();
  const double u = map.xHorizontal ? PixelToValueX(h, lo, hi, rect) : PixelToValueY(v, lo, hi, rect);
  // The flip is undone on the value: in 0..10, 2 becomes 8. As u is already clamped, the result
  // stays within the limits.
  return map.flipX ? lo + hi - u : u;
}

double CCursor::ScreenToValueY(int h, int v, const platform::Rect& rect) {
  const AxisMap map = GetAxisMap();
  if (!map.valid) return 0.0;
  const double lo = GetYMin(), hi = GetYMax();
  const double u = map.xHorizontal ? PixelToValueY(v, lo, hi, rect) : PixelToValueX(h, lo, hi, rect);
  return map.flipY ? lo + hi - u : u;
}

// Both coordinates are passed because a quarter turn makes y the horizontal one.
int CCursor::GetPixelX(const platform::Rect& rect) { return ValueToScreenX(GetX(), GetY(), rect); }
int CCursor::GetPixelY(const platform::Rect& rect) { return ValueToScreenY(GetX(), GetY(), rect); }

int CCursor::XToPixel(const platform::Rect& rect) {
  // Rotation and mirroring are not applied here. The rectangle must be at least one pixel wide, as
  // std::clamp needs ordered limits.
  return std::clamp(ValueToPixelX(GetX(), GetXMin(), GetXMax(), rect), rect.left, rect.right - 1);
}

int CCursor::YToPixel(const platform::Rect& rect) {
  return std::clamp(ValueToPixelY(GetY(), GetYMin(), GetYMax(), rect), rect.top, rect.bottom - 1);
}

int CCursor::FindPointIndex(double x, double y) {
  // Tested against the full range even when the cursor is bounded by the visible one. Without a
  // data set the answer inside is 0.
  if (x < X().RangeMin() || x > X().RangeMax() || y < Y().RangeMin() || y > Y().RangeMax()) return -1;
  return m_dataSet ? m_dataSet->FindNearestPoint(x, y) : 0;
}

void CCursor::AttachDataSet(CDataSet* set) {
  if (!set) {
    m_dataSet = nullptr;
    return;
  }
  // Attaching the same set again keeps the chosen point; the cap below then matters if the set has
  // become shorter.
  if (set != m_dataSet) {
    m_dataSet = set;
    if (set->HasPoints()) m_pointIndex = set->FindNearestPoint(m_x, m_y);
  }
  if (m_dataSet->HasPoints()) m_pointIndex = std::min(m_pointIndex, m_dataSet->GetLastPointIndex());
}

void CCursor::MoveToNearestPoint(double x, double y) {
  if (!m_dataSet) return;
  m_inside = true;
  const Bounds b = GetBounds();
  if (!m_clamp) {
    // Only a coordinate that is out of bounds is taken over; the other keeps its last value. The
    // index -1 below stops GetX and GetY from replacing them with a point.
    if (x < b.xLo || x > b.xHi) {
      m_inside = false;
      m_x = x;
    }
    if (y < b.yLo || y > b.yHi) {
      m_inside = false;
      m_y = y;
    }
    if (!m_inside) {
      m_pointIndex = -1;
      return;
    }
  }
  // An empty set has no valid last index, so the upper limit is raised to 0 to keep the clamp
  // ordered; GetX and GetY then ignore the index.
  m_pointIndex = std::clamp(m_dataSet->FindNearestPoint(x, y), 0, std::max(0, m_dataSet->GetLastPointIndex()));
}

void CCursor::StepIndex(int step, bool relative) {
  if (!m_dataSet) return;
  int index = step;
  if (relative) {
    // Mirroring adds 0 to 3 to a multiple of 90, so each sum stands for one combination. Those
    // listed below are the ones for which GetAxisMap flips x, and must be kept in step with it.
    const int s = GetRotation() + GetMirror();
    // Backwards wherever the x axis runs against the screen's reading direction.
    const bool backwards = s == 1 || s == 3 || s == 91 || s == 93 || s == 180 || s == 182 || s == 270 || s == 272;
    index = m_pointIndex + (backwards ? -step : step);
  }
  // Steps stop at the ends and do not wrap: with 10 points, index 8 and step 5 give 9.
  m_pointIndex = std::clamp(index, 0, std::max(0, m_dataSet->GetLastPointIndex()));
}

void CCursor::SetView(AxisSet mask, double viewMin, double viewMax) {
  if (m_dataSet) m_pointIndex = FindPointIndex(m_x, m_y);
  CCoordinateObject::SetView(mask, viewMin, viewMax);
  if (!m_visibleBounds) return;
  // A cursor left outside a new zoom comes back a sixteenth inside the nearer edge.
  const auto bringBack = [](double& value, double lo, double hi) {
    // In a new view 0..16, a cursor at -3 returns at 1 and one at 20 at 15.
    if (value < lo) value = lo + (hi - lo) / 16;
    if (value > hi) value = hi - (hi - lo) / 16;
  };
  // The mask is compared whole, so a call that sets several axes at once brings nothing back.
  if (mask == AxisBit(kAxisX)) bringBack(m_x, GetXMin(), GetXMax());
  if (mask == AxisBit(kAxisY)) bringBack(m_y, GetYMin(), GetYMax());
}

void CCursor::SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) {
  SetRange(mask, min, max);
  // Goes through this class's SetView, so the point index is looked up again and the cursor can be
  // brought back into the zoom. The range comes first because the view is clamped to it.
  SetView(mask, viewMin, viewMax);
}

void CCursor::MoveTo(double x, double y) {
  if (m_dataSet) return MoveToNearestPoint(x, y);
  // Index 0 counts as 1, which also keeps the divisions below valid. Dragging the third harmonic
  // to x = 300 puts the cursor itself at 100.
  const int k = std::max(m_harmonicIndex, 1);
  switch (m_dragState) {
    case kOnlyY: SetPosition(m_x, m_style == 8 || m_style == 9 ? y / k : y); break;
    case kOnlyX: SetPosition(m_style == 6 || m_style == 7 ? x / k : x, m_y); break;
    default: SetPosition(x, y); break;
  }
}

void CCursor::PlaceAgain() {
  // Both are read before the move, which may change the index they come from.
  const double x = GetX(), y = GetY();
  if (m_dataSet) MoveToNearestPoint(x, y);
  else SetPosition(x, y);
}

void CCursor::MoveToPixel(const platform::Rect& rect, int h, int v) {
  // The conversions clamp, so a pixel outside the rectangle lands on the limit of the mapped
  // range. Data set and drag state are not consulted.
  SetPosition(ScreenToValueX(h, v, rect), ScreenToValueY(h, v, rect));
}

void CCursor::MoveByPixels(const platform::Rect& rect, int a, int b, bool relative) {
  const int k = std::max(m_harmonicIndex, 1);
  // Here a and b are a screen position; otherwise they are offsets from the cursor's present
  // pixel.
  if (!relative) {
    if (m_dataSet) return MoveToNearestPoint(ScreenToValueX(a, b, rect), ScreenToValueY(a, b, rect));
    switch (m_dragState) {
      case kOnlyY: {
        const double y = ScreenToValueY(a, b, rect);
        return SetPosition(m_x, m_style == 8 || m_style == 9 ? y / k : y);
      }
      case kOnlyX: {
        const double x = ScreenToValueX(a, b, rect);
        return SetPosition(m_style == 6 || m_style == 7 ? x / k : x, m_y);
      }
      default: return MoveToPixel(rect, a, b);
    }
  }
  // The move starts from the rounded pixel, so values snap to the pixel grid: over 0..1 and 100
  // columns, 0.5 sits on offset 50 and is read back as 50/99.
  const int h = GetPixelX(rect) + a, v = GetPixelY(rect) + b;
  // A step that would leave the rectangle is dropped whole, not shortened to the edge.
  if (h < rect.left || h >= rect.right || v < rect.top || v >= rect.bottom) return;
  if (m_dataSet) return MoveToNearestPoint(ScreenToValueX(h, v, rect), ScreenToValueY(h, v, rect));
  // The offset is from the cursor itself and not from one of its harmonics, so there is no
  // division by k.
  if (m_style >= 6 && m_style <= 9) return SetPosition(ScreenToValueX(h, v, rect), ScreenToValueY(h, v, rect));
  switch (m_dragState) {
    case kOnlyY: return SetPosition(m_x, ScreenToValueY(GetPixelX(rect), v, rect));
    case kOnlyX: return SetPosition(ScreenToValueX(h, GetPixelY(rect), rect), m_y);
    default: return SetPosition(ScreenToValueX(h, v, rect), ScreenToValueY(h, v, rect));
  }
}
