// How a cursor looks, how a pointer position is tested against it, and what
// a press on it starts to drag. Shapes follow the screen style, so a cursor
// on a turned graph is drawn, hit and dragged in its screen direction.
#include <cstdlib>

#include "graph/cursor.h"

namespace {

bool Odd(int v) { return (v & 1) != 0; }
// Tick sides: 1 and 5 up, 3 and 7 down, 2 and 6 left, 4 and 8 right.
bool PointsDown(int side) { return side == 3 || side == 7; }
bool PointsRight(int side) { return side == 4 || side == 8; }

}  // namespace

// A cursor outside its bounds draws nothing and the result is still 0. Any mode other than
// kPrinter takes the screen colours, and any drag state other than kIdle takes the active one.
int CCursor::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  if (!m_inside || !IsVisible()) return 0;
  const bool active = m_dragState != kIdle;
  const platform::Color color = mode == kPrinter ? (active ? m_printActive : m_printNormal)
                                                 : (active ? m_screenActive : m_screenNormal);
  platform::SavedContext saved(dc);
  dc.SetPen({platform::PS_SOLID, 1, color});
  dc.SetBrush(color);
  DrawShape(dc, rect);
  return 0;
}

int CCursor::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  return Draw(dc, rect, kScreen);
}

// Starts from the cursor's own style, not its screen style, because TransformSide then maps the
// side to the screen. m_style - 6 indexes four entries, so this may only be called for styles 6 to
// 9; the callers do so from their harmonic cases.
int CCursor::HarmonicSide() {
  static constexpr int kSides[4] = {1, 7, 2, 8};
  return TransformSide(kSides[m_style - 6]);
}

// Multiplies in data values and converts afterwards, so the ticks follow rotation and mirroring.
// With style 6 at (40, 20), k = 3 gives the data point (120, 20); k = 1 is the cursor's own place.
platform::Point CCursor::HarmonicPoint(int k, const platform::Rect& rect) {
  const double x = GetX(), y = GetY();
  const double hx = m_style <= 7 ? k * x : x, hy = m_style <= 7 ? y : k * y;
  return {ValueToScreenX(hx, hy, rect), ValueToScreenY(hx, hy, rect)};
}

// A right triangle, twice as long as it is high, its square corner at (x0, y). The first of a pair
// points right from h + 1, the other left from h, so the two stay apart on the same column. With h
// = 0, y = 100, size 5 and direction -1 the first gives (1,100), (11,100), (1,95).
void CCursor::DrawFlag(platform::DrawingContext& dc, int h, int y, platform::Size s, int direction) {
  const int x0 = m_pairIndex == 1 ? h + 1 : h;
  const int x1 = m_pairIndex == 1 ? x0 + 2 * s.cx : x0 - 2 * s.cx;
  const platform::Point corners[3] = {{x0, y}, {x1, y}, {x0, y + direction * s.cy}};
  dc.Polygon(corners);
}

void CCursor::DrawShape(platform::DrawingContext& dc, const platform::Rect& rect) {
  if (!m_inside) return;
  const double x = GetX(), y = GetY();
  if (x < GetXMin() || x > GetXMax()) return;
  const int screenStyle = GetScreenStyle();
  // Tick and marker sizes are kept in device units and converted for this context; HitTest
  // compares the unconverted sizes with pixels.
  const platform::Size tick = dc.DeviceToLogical({m_tickWidth, m_tickHeight});
  const platform::Size longTick = dc.DeviceToLogical({m_longHarmonicTick, m_longHarmonicTick});
  const platform::Size shortTick = dc.DeviceToLogical({m_shortHarmonicTick, m_shortHarmonicTick});
  const platform::Size marker = dc.DeviceToLogical({m_markerSize, m_markerSize});
  const int s = marker.cy;
  platform::SavedContext saved(dc);
  dc.IntersectClip(rect);
  const int h = GetPixelX(rect), v = GetPixelY(rect);
  const int L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
  const bool paired = m_pairIndex == 1 || m_pairIndex == 2;
  const auto fullHeight = [&] { dc.Line({h, T}, {h, B}); };
  const auto fullWidth = [&] { dc.Line({L, v}, {R, v}); };
  const auto horizontalTick = [&] { dc.Line({h - tick.cx / 2, v}, {h + tick.cx / 2, v}); };
  const auto verticalTick = [&] { dc.Line({h, v - tick.cy / 2}, {h, v + tick.cy / 2}); };
  // Unless always is set, a flag is left out where the horizontal stroke at v would run into it.
  // With B = 100 and s = 5 the bottom flag is drawn for v = 94 but not for v = 95.
  const auto flags = [&](bool always) {
    if (!paired) return;
    if (always || v < B - s) DrawFlag(dc, h, B, marker, -1);
    if (always || v > T + s) DrawFlag(dc, h, T - 1, marker, +1);
  };
  switch (screenStyle) {
    case 0: fullHeight(); flags(true); break;
    case 1: fullWidth(); break;
    case 2: fullHeight(); horizontalTick(); flags(false); break;
    case 3: fullWidth(); verticalTick(); break;
    case 4:
      horizontalTick();
      verticalTick();
      if (paired) DrawFlag(dc, h, v - tick.cy / 2, marker, +1);
      break;
    case 5: fullWidth(); fullHeight(); flags(false); break;
    case 6: case 7: case 8: case 9: {
      // The ends are data points, so the choice goes by m_style; the conversion turns the line to
      // its screen direction.
      const bool alongX = m_style <= 7;
      const double x0 = alongX ? GetXMin() : x, y0 = alongX ? y : GetYMin();
      const double x1 = alongX ? GetXMax() : x, y1 = alongX ? y : GetYMax();
      dc.Line({ValueToScreenX(x0, y0, rect), ValueToScreenY(x0, y0, rect)},
              {ValueToScreenX(x1, y1, rect), ValueToScreenY(x1, y1, rect)});
      const int side = HarmonicSide();
      for (int k = 1; k <= m_harmonicCount; ++k) {
        const platform::Point p = HarmonicPoint(k, rect);
        const platform::Size length = k % 5 == 0 ? longTick : shortTick;
        platform::Point end = p;
        // Screen y grows downwards, so a tick pointing up subtracts its length.
        if (Odd(side)) end.y += PointsDown(side) ? length.cy : -length.cy;
        else end.x += PointsRight(side) ? length.cx : -length.cx;
        dc.Line(p, end);
      }
      break;
    }
    default: break;
  }
}

// Lines are caught within 4 pixels to either side, and short ticks out to the full tick size from
// the centre. A style outside 0 to 9 is never hit.
bool CCursor::HitTest(const platform::Rect& rect, int px, int py) {
  const int h = GetPixelX(rect), v = GetPixelY(rect);
  const int dh = std::abs(h - px), dv = std::abs(v - py);
  switch (GetScreenStyle()) {
    case 0: return dh <= 4;
    case 1: return dv <= 4;
    case 2: return dh <= 4 || (dv <= 4 && dh <= m_tickWidth);
    case 3: return dv <= 4 || (dh <= 4 && dv <= m_tickHeight);
    case 4: return dh <= 4 && dv <= 4;
    case 5: return dh <= 4 || dv <= 4;
    case 6: case 7: case 8: case 9: break;
    default: return false;
  }
  // Only harmonic styles get here. An odd side means vertical ticks and so a horizontal base line,
  // which is tested by its row alone.
  const int side = HarmonicSide();
  if (Odd(side) ? dv <= 4 : dh <= 4) return true;
  for (int k = 1; k <= m_harmonicCount; ++k) {
    const int length = k % 5 == 0 ? m_longHarmonicTick : m_shortHarmonicTick;
    const platform::Point p = HarmonicPoint(k, rect);
    if (Odd(side)) {
      if (std::abs(px - p.x) > 4) continue;
      // A tick catches only on the side it points to and only over its own length. A pointer
      // beyond a short tick does not end the search, so a long neighbour within 4 pixels can still
      // be hit.
      if (PointsDown(side) ? v < py && py < v + length : v - length < py && py < v) return true;
    } else {
      if (std::abs(py - p.y) > 4) continue;
      if (PointsRight(side) ? h < px && px < h + length : h - length < px && px < h) return true;
    }
  }
  return false;
}

void CCursor::BeginDragAt(const platform::Rect& rect, int px, int py) {
  const int h = GetPixelX(rect), v = GetPixelY(rect);
  const bool nearH = std::abs(h - px) <= 4, nearV = std::abs(v - py) <= 4;
  int mode = 1;  // screen directions: 1 both, 2 vertical, 3 horizontal
  switch (GetScreenStyle()) {
    case 0: mode = 3; break;
    case 1: mode = 2; break;
    case 2: case 5: mode = nearH && nearV ? 1 : nearH ? 3 : 2; break;
    // Off the crossing, pressing the tick away from the line drags horizontally, and pressing the
    // line away from the tick drags vertically.
    case 3: mode = nearH && nearV ? 1 : !nearV ? 3 : 2; break;
    case 6: case 7: case 8: case 9: {
      const bool baseHorizontal = Odd(HarmonicSide());
      // The base line is tested before the ticks, so a press where they meet moves the base line
      // across its own direction.
      if (baseHorizontal ? nearV : nearH) {
        mode = baseHorizontal ? 2 : 3;
        break;
      }
      mode = baseHorizontal ? 3 : 2;
      // This index, one past the last tick, remains when no tick lies within 4 pixels. Otherwise
      // the lowest matching k wins: with ticks at 40, 80 and 120, a press at 122 grabs tick 3.
      m_harmonicIndex = m_harmonicCount + 1;
      for (int k = 1; k <= m_harmonicCount; ++k) {
        const platform::Point p = HarmonicPoint(k, rect);
        if (baseHorizontal ? std::abs(px - p.x) <= 4 : std::abs(py - p.y) <= 4) {
          m_harmonicIndex = k;
          break;
        }
      }
      break;
    }
    default: break;
  }
  // The mode is still a screen direction here and is turned into a data direction: at 90 degrees a
  // horizontal drag changes y, so it becomes kOnlyY.
  SetDragModeOnScreen(mode);
}
