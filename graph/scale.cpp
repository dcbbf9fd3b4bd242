/*
 * Draws an axis line with its major and minor ticks. Paint hands the tick lengths on in pixels and
 * Draw converts them to the context's units first; both end in DrawScale, which clears the
 * background, draws the line, fills tick lists not yet set and draws the ticks. The anchor decides
 * where the line runs and from which end values grow, and the tick direction decides to which side
 * the ticks point.
 */
#include "graph/scale.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "graph/coordinate_object.h"

CScale::CScale(const SScaleSettings& s)
    : CLabellingObject(s.min, s.max, s.origin, s.step),
      m_subdivisions(s.subdivisions < 0 ? 0 : s.subdivisions),
      m_minorLength(s.minorLength),
      m_majorLength(s.majorLength),
      m_pen(s.pen),
      m_printColor(s.printColor) {
  SetSide(s.side);
  // A scale band straddles its edge of the plot: the ticks point into the plot.
  switch (s.side) {
    // Anchor 8 is a vertical line with values growing upwards, 1 a horizontal one growing to the
    // right, and 9 a slanted one growing to the right and upwards.
    case kSideLeft: SetAnchor(8), m_tickDirection = kRightward; break;
    case kSideBottom: SetAnchor(1), m_tickDirection = kUp; break;
    case kSideRight: SetAnchor(8), m_tickDirection = kLeftward; break;
    case kSideZLeft: SetAnchor(9), m_tickDirection = kRightward; break;
    case kSideZRight: SetAnchor(9), m_tickDirection = kLeftward; break;
    default: SetAnchor(1), m_tickDirection = kDown; break;
  }
}

void CScale::SetTickLengths(int major, int minor) {
  m_majorLength = major;
  m_minorLength = minor;
}

// The lists are copied with their set flag, so a list passed in unset is filled from the range at
// the next drawing.
void CScale::SetRangeAndTicks(double min, double max, double origin, double step, const STickValues& major,
                              const STickValues& minor) {
  SetRange(min, max, origin, step);
  m_major = major;
  m_minor = minor;
}

// Ticks stand across the axis: a horizontal line (1, 2) has vertical ticks, a vertical line (4, 8)
// horizontal ones. On a slanted line the tick direction decides.
bool CScale::TicksVertical(int anchor) const {
  if (anchor == 1 || anchor == 2) return true;
  if (anchor == 4 || anchor == 8) return false;
  return m_tickDirection == kUp || m_tickDirection == kDown;
}

int CScale::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  DrawScale(dc, rect, kScreen, m_majorLength, m_minorLength);
  return 0;
}

int CScale::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  const bool vertical = TicksVertical(GetScreenAnchor());
  // Width and height may convert differently, so the extent along the tick is taken. The sign is
  // set aside for the conversion and put back, because a negative length turns the ticks to the
  // other side of the line.
  auto logical = [&](int length) {
    const platform::Size s = dc.DeviceToLogical({std::abs(length), std::abs(length)});
    const int units = vertical ? s.cy : s.cx;
    return length < 0 ? -units : units;
  };
  DrawScale(dc, rect, mode, logical(m_majorLength), logical(m_minorLength));
  return 0;
}

void CScale::ClearBackground(platform::DrawingContext& dc, const platform::Rect& r, int anchor,
                             int major, int minor) {
  const platform::Color background = dc.GetBackgroundColor();
  const int cx = r.left + r.Width() / 2, cy = r.top + r.Height() / 2;
  // The half outside the plot; the inner half shows the plot under the ticks.
  switch (GetSide()) {
    case kSideTop: dc.FillSolidRect({r.left, r.top, r.right, cy}, background); return;
    case kSideBottom: dc.FillSolidRect({r.left, cy, r.right, r.bottom}, background); return;
    case kSideLeft: dc.FillSolidRect({r.left, r.top, cx, r.bottom}, background); return;
    case kSideRight: dc.FillSolidRect({cx, r.top, r.right, r.bottom}, background); return;
    case kSideZLeft:
    case kSideZRight: break;
    default: dc.FillSolidRect(r, background); return;
  }
  // The Z sides clear a slanted strip beside the axis line instead of half the rectangle. On the
  // left side with anchor 9, a rectangle 40 wide and a major length of 5, the line runs from x = 5
  // at the bottom to 35 at the top, and the strip covers the 5 units to its left.
  const int a = std::abs(major), b = std::abs(minor);
  const bool fiveOrTen = anchor == 5 || anchor == 10;
  std::vector<platform::Point> polygon;
  if (GetSide() == kSideZRight && fiveOrTen)
    polygon = {{r.left, r.top}, {r.left + a, r.top}, {r.right - a, r.bottom}, {r.right - 2 * a, r.bottom}};
  else if (GetSide() == kSideZRight)
    polygon = {{r.right + b, r.top}, {r.left + b + 2 * a, r.bottom}, {r.left + a, r.bottom}, {r.right - a, r.top}};
  else if (!fiveOrTen)
    polygon = {{r.left, r.bottom}, {r.right - 2 * a, r.top}, {r.right - a, r.top}, {r.left + a, r.bottom}};
  else
    polygon = {{r.left - b, r.top}, {r.left + a, r.top}, {r.right - a, r.bottom}, {r.right - 2 * a - b, r.bottom}};
  platform::SavedContext saved(dc);
  // The outline is drawn in the background colour too, so that no border shows around the strip.
  dc.SetPen({platform::PS_SOLID, 1, background});
  dc.SetBrush(background);
  dc.Polygon(polygon);
}

void CScale::DrawScale(platform::DrawingContext& dc, const platform::Rect& rect, int mode, int major,
                       int minor) {
  if (!IsVisible()) return;
  platform::SavedContext saved(dc);
  const double minorStep = m_subdivisions > 0 ? m_step / m_subdivisions : 0.0;
  // In a mode other than screen or printer the context keeps the pen it came with.
  if (mode == kScreen) dc.SetPen(m_pen);
  else if (mode == kPrinter) dc.SetPen({m_pen.style, m_pen.width, m_printColor});
  const int d = GetScreenAnchor();
  // Must come before the line and ticks: on the bottom side, for example, the cleared half begins
  // at row cy, where the axis line is drawn.
  ClearBackground(dc, rect, d, major, minor);

  int left = rect.left, right = rect.right, width = rect.Width();
  const int height = rect.Height();
  const int cx = rect.left + width / 2, cy = rect.top + height / 2;
  const bool slanted = !(d == 1 || d == 2 || d == 4 || d == 8);
  if (d == 1 || d == 2) {
    dc.Line({left, cy}, {right, cy});
  } else if (d == 4 || d == 8) {
    dc.Line({cx, rect.top}, {cx, rect.bottom});
  } else {
    // Insets the slanted line by a major length at both ends, leaving room for sideways ticks. The
    // ticks below use the same left, right and width, so they stay on the line: 40 wide with
    // length 5 leaves 30 from x = 5.
    left += std::abs(major);
    right -= std::abs(major);
    width -= 2 * std::abs(major);
    if (d == 5 || d == 10) dc.Line({right - 1, rect.bottom - 1}, {left, rect.top});
    else dc.Line({left - 1, rect.bottom - 1}, {right, rect.top});
  }

  if (!m_major.set) m_major.Fill(m_min, m_max, m_origin, m_step);
  if (!m_minor.set && m_subdivisions > 0) {
    // Steps back from the origin in whole minor steps to the lowest one not below the minimum, so
    // minor ticks stay in line with the origin. With minimum -1.2, origin 0 and minor step 0.5,
    // floor(2.4) = 2 gives -1. An origin at or below the minimum is used as it is.
    const double first =
        m_origin > m_min ? m_origin - std::floor((m_origin - m_min) / minorStep) * minorStep : m_origin;
    m_minor.Fill(m_min, m_max, first, minorStep);
  }

  auto drawTicks = [&](const STickValues& ticks, int length) {
    for (double v : ticks.values) {
      const int kx = ScaledPosition(v, m_min, m_max, width);
      const int ky = ScaledPosition(v, m_min, m_max, height);
      if (d == 1 || d == 2) {
        const int x = d == 1 ? left + kx : right - kx;
        dc.Line({x, cy}, {x, m_tickDirection == kDown ? cy + length : cy - length});
      } else if (d == 4 || d == 8) {
        // Rows count downwards, so anchor 8 subtracts the offset from the last row, height - 1, to
        // let values grow upwards; anchor 4 counts down from the top.
        const int y = d == 8 ? rect.top + (height - 1 - ky) : rect.top + 1 + ky;
        dc.Line({cx, y}, {m_tickDirection == kRightward ? cx + length : cx - length, y});
      } else if (slanted) {
        // The slanted anchors are read as bits: 1 counts x from the left, otherwise from the
        // right; 8 counts y from the bottom, otherwise from the top. So 9 rises to the right,
        // while 5 and 10 lie on the falling line.
        const int x = (d & 1) ? left + kx : right - kx;
        const int y = (d & 8) ? rect.top + (height - 1 - ky) : rect.top + 1 + ky;
        if (m_tickDirection == kLeftward) dc.Line({x, y}, {x - length, y});
        else if (m_tickDirection == kRightward) dc.Line({x, y}, {x + length, y});
        else dc.Line({x, y}, {x, y + length});
      }
    }
  };
  drawTicks(m_major, major);
  drawTicks(m_minor, minor);
}
