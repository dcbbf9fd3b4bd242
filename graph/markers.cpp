/*
 * Draws point marks with labels. Draw sets pen, font and colour once for all marks; DrawMarker
 * then maps one point to pixels, draws its symbol and places the label around it.
 */
#include "graph/markers.h"

CMarkers::CMarkers(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
                   platform::Color screenColor, platform::Color printColor, int markerSize)
    : CMarkingObject(xMin, xMax, yMin, yMax, font, screenColor, printColor, true), m_size(markerSize) {}

int CMarkers::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  const platform::Color color = ColorForMode(mode);
  dc.SetPen({platform::PS_SOLID, 1, color});
  dc.SetFont(m_font);
  dc.SetTextColor(color);
  for (const SMarkerInfo& marker : m_markers) DrawMarker(dc, rect, marker);
  return 0;
}

void CMarkers::DrawMarker(platform::DrawingContext& dc, const platform::Rect& r, const SMarkerInfo& m) {
  const double xMin = GetXMin(), xMax = GetXMax(), yMin = GetYMin(), yMax = GetYMax();
  // Both range ends count as inside, and the negation also skips a NaN coordinate.
  if (!(m.x >= xMin && m.x <= xMax && m.y >= yMin && m.y <= yMax)) return;
  const platform::Point p = PixelMirror(*this, r)({ValueToPixelX(m.x, xMin, xMax, r), ValueToPixelY(m.y, yMin, yMax, r)});
  const int px = p.x, py = p.y, s = Pixels(dc, m_size), gap = Pixels(dc, 3);
  const uint32_t symbol = m.style & 0x38;
  switch (symbol) {
    case 0:
      dc.Line({px, py - s / 2}, {px, py + s / 2});
      dc.Line({px - s / 2, py}, {px + s / 2, py});
      break;
    case 8:
    case 16: {
      // Pixel y grows downwards, so 1 puts the stem below the tip. With s = 10 and the tip at
      // 50,50 the stem ends at 50,60 and the head at 48,52 and 52,52.
      const int d = symbol == 8 ? 1 : -1;  // the stem below or above the tip
      // One stroke draws the stem and the left half of the head; the line after it adds the right
      // half.
      const platform::Point head[3] = {{px, py + d * s}, {px, py}, {px - s / 4, py + d * s / 4}};
      dc.Polyline(head);
      dc.Line({px, py}, {px + s / 4, py + d * s / 4});
      break;
    }
    case 32: dc.Line({px, py - s}, {px, py}); break;
    // An unknown symbol draws nothing, yet its label is still placed.
    default: break;
  }
  const platform::Size extent = dc.TextExtent(m.text);
  const int w = extent.cx, h = extent.cy;
  switch (m.style & 7) {
    case 0:
      dc.SetTextAlign(platform::TA_LEFT | platform::TA_BASELINE);
      dc.TextOut({px - w - gap, py}, m.text);
      break;
    case 1:
      dc.SetTextAlign(platform::TA_LEFT | platform::TA_BASELINE);
      dc.TextOut({px + gap, py}, m.text);
      break;
    case 2: {
      dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
      // The label's bottom meets the symbol's top: half the size up for a cross, the tip itself
      // for symbol 8, the stem's far end otherwise.
      const int top = symbol == 0 ? py - s / 2 - h : symbol == 8 ? py - h : py - s - h;
      dc.TextOut({px - w / 2, top}, m.text);
      break;
    }
    case 4: {
      dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
      const int top = symbol == 0 ? py + s / 2 : symbol == 16 ? py : py + s;
      dc.TextOut({px - w / 2, top}, m.text);
      break;
    }
    default: break;  // no defined place
  }
}
