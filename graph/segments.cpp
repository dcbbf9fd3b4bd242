/*
 * Draws interval marks with their labels, either at their own y values or stacked in lanes. Draw
 * sets up rotation, colours and font once, works out a pixel y for each segment that touches the x
 * view, and leaves the lines and the label to DrawSegment. In lane mode that y comes from
 * AssignLanes, whose result runs parallel to the segment list.
 */
#include "graph/segments.h"

#include <algorithm>

#include "graph/rotation_transform.h"

CSegments::CSegments(double xMin, double xMax, double yMin, double yMax, const platform::Font& font,
                     platform::Color screenColor, platform::Color printColor, bool laneMode, int tickHeight)
    : CMarkingObject(xMin, xMax, yMin, yMax, font, screenColor, printColor, true),
      m_tickHeight(tickHeight),
      m_laneMode(laneMode) {}

bool CSegments::SetRotation(int degrees) {
  CGraphObject::SetRotation(degrees);
  // Labels stay upright while the drawing is turned.
  switch (degrees) {
    case 0: m_font.escapement = 0; break;
    // Escapement is in tenths of a degree, so 2700 completes the full circle with a turn of 90. An
    // angle not listed here leaves the font's last escapement in place.
    case 90: m_font.escapement = 2700; break;
    case 180: m_font.escapement = 1800; break;
    case 270: m_font.escapement = 900; break;
    default: break;
  }
  return true;
}

// Takes the segments in list order and gives each the first lane where it overlaps nothing placed
// earlier. In view, 0 to 4, 2 to 6 and 5 to 8 get lanes 0, 1 and 0.
std::vector<int> CSegments::AssignLanes(int lanes) {
  const double xMin = GetXMin(), xMax = GetXMax();
  std::vector<std::vector<const SSegmentInfo*>> taken(size_t(std::max(lanes, 1)));
  std::vector<int> result;
  for (const SSegmentInfo& s : m_segments) {
    // Both ends must lie beyond the same edge, so a segment that spans the whole view is kept.
    if ((s.start < xMin && s.end < xMin) || (s.start > xMax && s.end > xMax)) {
      result.push_back(-1);
      continue;
    }
    const auto free = [&s](const std::vector<const SSegmentInfo*>& lane) {
      return std::all_of(lane.begin(), lane.end(), [&s](const SSegmentInfo* o) {
        // The comparisons are strict: segments that merely touch, such as 0 to 2 and 2 to 3, go to
        // different lanes.
        return (s.start < o->start && s.end < o->start) || (s.start > o->end && s.end > o->end);
      });
    };
    // When no lane is free the last one is used, so a segment in view still gets drawn, over
    // others if need be.
    int lane = int(taken.size()) - 1;
    for (int i = 0; i < int(taken.size()); ++i)
      if (free(taken[size_t(i)])) {
        lane = i;
        break;
      }
    taken[size_t(lane)].push_back(&s);
    result.push_back(lane);
  }
  return result;
}

int CSegments::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  const platform::Color color = ColorForMode(mode);
  dc.SetTextColor(color);
  dc.SetPen({platform::PS_SOLID, 1, color});
  dc.SetFont(m_font);
  if (m_laneMode) {
    const std::vector<int> lanes = AssignLanes(kLanes);
    // A lane holds the taller of a text line and a tick, plus a gap. With text 16 high, ticks of
    // 10 and a gap of 5, lanes are 21 apart.
    const int laneHeight =
        std::max(dc.TextExtent(L"Sample Text 0123456789").cy, Pixels(dc, m_tickHeight)) + Pixels(dc, 5);
    // Lanes count down from the top edge and are not mirrored, unlike the y values in the other
    // branch.
    const int firstLane = r.top + Pixels(dc, 20);
    for (size_t i = 0; i < m_segments.size(); ++i)
      if (lanes[i] != -1) DrawSegment(dc, r, m_segments[i], firstLane + lanes[i] * laneHeight);
  } else {
    const double xMin = GetXMin(), xMax = GetXMax(), yMin = GetYMin(), yMax = GetYMax();
    const PixelMirror mirror(*this, r);
    for (const SSegmentInfo& s : m_segments) {
      if ((s.start < xMin && s.end < xMin) || (s.start > xMax && s.end > xMax)) continue;
      DrawSegment(dc, r, s, mirror({0, ValueToPixelY(s.y, yMin, yMax, r)}).y);
    }
  }
  return 0;
}

// Expects y as a finished pixel position, already mirrored where that applies; only the x
// positions are mapped and mirrored here.
void CSegments::DrawSegment(platform::DrawingContext& dc, const platform::Rect& r, const SSegmentInfo& s, int y) {
  platform::SavedContext saved(dc);
  const platform::Size extent = dc.TextExtent(s.text);
  const int w = extent.cx, h = extent.cy, t = Pixels(dc, m_tickHeight), gap = Pixels(dc, 2);
  const PixelMirror mirror(*this, r);
  const int x1 = mirror({ValueToPixelX(s.start, GetXMin(), GetXMax(), r), 0}).x;
  const int x2 = mirror({ValueToPixelX(s.end, GetXMin(), GetXMax(), r), 0}).x;
  for (int x : {x1, x2}) {
    if (s.style & 4) dc.Line({x, r.top}, {x, r.bottom});
    else dc.Line({x, y - t / 2}, {x, y + t / 2});
  }
  if (!(s.style & 8)) dc.Line({x1, y}, {x2, y});
  dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
  if (s.style & 16) return;
  // The label is placed on the visible part: with ends at -50 and 60 in a view from 0 to 100, its
  // centre is at 30 instead of 5.
  const int left = std::max(x1, r.left), right = std::min(x2, r.right);
  platform::Point at;
  switch (s.style & 3) {
    // A segment of no length has no line to carry its text, so the label goes beside the tick:
    // left of it here, above it for 1, right of it for 2.
    case 0: at = s.start != s.end ? platform::Point{left + gap, y - h} : platform::Point{x1 - w - gap, y - h / 2}; break;
    case 1: at = s.start != s.end ? platform::Point{(left + right) / 2 - w / 2, y - h} : platform::Point{x1 - w / 2, y - t / 2 - h}; break;
    case 2: at = s.start != s.end ? platform::Point{right - w - gap, y - h} : platform::Point{x1 + gap, y - h / 2}; break;
    default: return;
  }
  dc.TextOut(at, s.text);
}
