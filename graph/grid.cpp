/*
 * Draws the lines of a grid across a rectangle, one per value in a solid and a dotted list, and
 * then a line at zero. The screen anchor decides whether the lines are vertical or horizontal and
 * from which edge values are measured. The two switches turn the value lines and the zero line on
 * separately.
 */
#include "graph/grid.h"

#include <cmath>

#include "graph/coordinate_object.h"

CGrid::CGrid(double min, double max, double origin, double step, uint32_t side,
             const platform::Pen& pen, platform::Color printColor)
    : CLabellingObject(min, max, origin, step), m_pen(pen), m_printColor(printColor) {
  SetSide(side);
  SetAnchor(side == kSideLeft || side == kSideRight || side == kSideZLeft || side == kSideZRight ? 1 : 8);
}

void CGrid::SetRangeAndTicks(double min, double max, double origin, double step, const STickValues& solid,
                             const STickValues& dotted) {
  SetRange(min, max, origin, step);
  // Both lists are replaced even when SetRange keeps the old range. Passing an unset dotted list
  // makes the next drawing of the lines fill it again.
  m_solid = solid;
  m_dotted = dotted;
}

void CGrid::SetWidths(int solid, int dotted) {
  m_solidWidth = solid;
  m_dottedWidth = dotted;
}

int CGrid::Draw(platform::DrawingContext& dc, const platform::Rect& r, int mode) {
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  const int d = GetScreenAnchor();
  // In other modes no pen is chosen, so the lines come out in whatever pen the context already
  // holds.
  const bool colored = mode == kScreen || mode == kPrinter;
  const platform::Color color = mode == kScreen ? m_pen.color : m_printColor;

  // One line per value: vertical for codes 1 and 2, horizontal for 4 and 8.
  auto line = [&](double v, bool zeroLine) {
    const int kx = ScaledPosition(v, m_min, m_max, r.Width());
    const int ky = ScaledPosition(v, m_min, m_max, r.Height());
    if (d == 1 || d == 2) {
      const int x = d == 1 ? r.left + kx : r.right - kx;
      if (!zeroLine || (r.left <= x && x <= r.right)) dc.Line({x, r.top}, {x, r.bottom - 1});
    } else if (d == 4 || d == 8) {
      const int y = d == 8 ? r.bottom - 1 - ky : r.top + 1 + ky;
      if (!zeroLine || (r.top <= y && y <= r.bottom)) dc.Line({r.left, y}, {r.right - 1, y});
    }
  };

  if (m_switches & kLines) {
    if (!m_dotted.set) m_dotted.Fill(m_min, m_max, m_origin, m_step);
    if (!m_solid.values.empty() || !m_dotted.values.empty()) {
      if (colored) dc.SetPen({platform::PS_SOLID, m_solidWidth, color});
      for (double v : m_solid.values) line(v, false);
      if (colored) dc.SetPen({platform::PS_DOT, m_dottedWidth, color});
      for (double v : m_dotted.values) line(v, false);
    }
  }
  if (m_switches & kZeroLine) {
    // Always one unit wide, whatever SetWidths was given, and drawn last so that it covers a tick
    // line at zero.
    if (colored) dc.SetPen({platform::PS_SOLID, 1, color});
    line(0.0, true);
  }
  return 0;
}
