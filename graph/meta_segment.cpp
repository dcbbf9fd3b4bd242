/*
 * Keeps a rectangular annotation both as value bounds and as a pixel rectangle for one plot, and
 * converts between them on demand. m_stale asks for new pixels from the bounds; m_userMoved tells
 * that a drag changed the pixels, which CommitPixelRect turns back into bounds before they are
 * read. Layout breaks the rectangle into lines, which DrawSegment strokes and GetToolTipText
 * searches. m_outOfView marks the sides where the bounds pass the view; edges there keep their
 * bounds through a drag.
 */
#include "graph/meta_segment.h"

#include <algorithm>
#include <cstdio>

#include "graph/rotation_transform.h"

namespace {

using Info = SMetaSegmentInfo;
// The index is shared with m_parts and with the tooltip formats, so the three must keep the same
// order. The last two codes stand for the lower and the upper quartile.
constexpr uint32_t kStatistics[6] = {Info::kMinLine, Info::kMaxLine, Info::kMeanLine,
                                     Info::kMedianLine, Info::kBox, Info::kWhiskers};

platform::Rect InflateSegment(const platform::Rect& r, int d) { return {r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// Right and bottom are exclusive; the last pixel inside is at right - 1 and bottom - 1.
bool SegmentContains(const platform::Rect& r, platform::Point p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

CMetaSegment::CMetaSegment(double xMin, double xMax, double yMin, double yMax, const SMetaSegmentInfo& info,
                           const platform::Rect& plot, int rotation, int mirror)
    : CMarkingObject(xMin, xMax, yMin, yMax, info.font, info.lineColor, info.lineColor2, true) {
  // Rotation and mirroring come before ApplyInfo, because the layout it may start maps through
  // both.
  CGraphObject::SetRotation(rotation);
  SetMirror(mirror);
  // The range calls of the base constructor do not reach this class's overrides, so the
  // out-of-view flags have to come from here.
  ApplyInfo(info, plot);
  SetVisible(true);
}

void CMetaSegment::ApplyInfo(const SMetaSegmentInfo& info, const platform::Rect& plot) {
  // A named picture that failed to load before is tried again.
  const bool reload = info.bitmapFile != m_info.bitmapFile || (info.bitmapFile.empty() && info.bitmapResource != 0) ||
                      (!info.bitmapFile.empty() && !m_picture);
  const std::wstring formerFile = m_info.bitmapFile;
  m_info.Assign(info);
  if (reload) {
    // The former name goes back first, because LoadBitmap stores the new one only after success; a
    // failed load thus leaves the former name in place.
    m_info.bitmapFile = formerFile;
    LoadBitmap(info.bitmapFile);
  }
  if (m_info.TestChanged(Info::kBounds, true)) {
    m_stale = true;
    UpdateOutOfViewFlags();
  }
  if (m_info.TestChanged(Info::kFont, true)) SetFont(m_info.font);
  // Both tests run: the first one clears its flag.
  const bool flagsChanged = m_info.TestChanged(Info::kFlags, true);
  if (flagsChanged || m_info.TestChanged(Info::kLineWidth | Info::kSelection, false)) Layout(plot);
  // With interaction mode 0 a segment cannot be selected, whatever the caller passes.
  m_info.selected = info.selected && m_info.interactionMode != 0;
}

bool CMetaSegment::LoadBitmap(const std::wstring& path) {
  // The old picture goes before anything can fail. After a failure or an empty path there is none,
  // and a filled segment falls back to its fill colour.
  m_picture.reset();
  if (path.empty()) return true;
  const platform::BitmapLoader* loader = platform::GetBitmapLoader();
  platform::Bitmap bitmap;
  if (!loader || !loader->LoadBitmapFile(path, bitmap)) return false;
  auto picture = std::make_shared<platform::IndexedPicture>(platform::ToIndexedPicture(bitmap));
  if (picture->indices.empty()) return false;
  m_picture = std::move(picture);
  m_info.bitmapFile = path;
  return true;
}

void CMetaSegment::SetBounds(double left, double right, double top, double bottom) {
  // Top is the larger value here, unlike in pixels. Empty, reversed and NaN bounds are refused and
  // the former ones stay.
  if (!(left < right && top > bottom)) return;
  if (left != m_info.left || right != m_info.right || top != m_info.top || bottom != m_info.bottom) {
    m_info.left = left;
    m_info.right = right;
    m_info.top = top;
    m_info.bottom = bottom;
    m_stale = true;
  }
  UpdateOutOfViewFlags();
}

void CMetaSegment::GetBounds(SMetaSegmentInfo& record) {
  CommitPixelRect();
  record.left = m_info.left;
  record.right = m_info.right;
  record.top = m_info.top;
  record.bottom = m_info.bottom;
}

// Not const, because a pending drag has to be written into the bounds before they are handed out.
const SMetaSegmentInfo& CMetaSegment::GetInfo() {
  CommitPixelRect();
  return m_info;
}

void CMetaSegment::SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) {
  CMarkingObject::SetRangeAndView(mask, viewMin, viewMax, min, max);
  UpdateOutOfViewFlags();
  m_stale = true;
}

void CMetaSegment::SetView(AxisSet mask, double viewMin, double viewMax) {
  CMarkingObject::SetView(mask, viewMin, viewMax);
  UpdateOutOfViewFlags();
  m_stale = true;
}

// The flag names the side of the view that is passed, not the edge that passes it. In a view of 0
// to 10, bounds of -3 to 4 give kLeft, while 12 to 15 give kRight for both ends.
void CMetaSegment::UpdateOutOfViewFlags() {
  m_outOfView = 0;
  for (double x : {m_info.left, m_info.right}) m_outOfView |= x < GetXMin() ? kLeft : x > GetXMax() ? kRight : 0;
  for (double y : {m_info.top, m_info.bottom}) m_outOfView |= y > GetYMax() ? kTop : y < GetYMin() ? kBottom : 0;
}

platform::Rect CMetaSegment::BoundsToPixelRect(const platform::Rect& p) {
  const double xMin = GetXMin(), xMax = GetXMax(), yMin = GetYMin(), yMax = GetYMax();
  // Clamping comes first, so an edge beyond the view lies on the view's border in pixels.
  double l = std::max(m_info.left, xMin), r = std::min(m_info.right, xMax);
  double t = std::min(m_info.top, yMax), b = std::max(m_info.bottom, yMin);
  MirrorRange(l, r, t, b, xMin, xMax, yMin, yMax, MirrorsX(), MirrorsY());
  RotateRangeMapping(l, r, t, b, xMin, xMax, yMin, yMax, GetRotation());
  const int w = p.Width(), h = p.Height();
  // The extra pixel makes right and bottom exclusive, so equal values still cover one pixel.
  return {p.left + ScaledPosition(l, xMin, xMax, w), p.bottom - 1 - ScaledPosition(t, yMin, yMax, h),
          p.left + 1 + ScaledPosition(r, xMin, xMax, w), p.bottom - ScaledPosition(b, yMin, yMax, h)};
}

// The reverse of BoundsToPixelRect: the rotation is undone first, then the mirroring. Turns by 90
// and 270 undo each other, hence 90 becomes 270; 0 and 180 undo themselves.
void CMetaSegment::PixelRectToBounds(double& left, double& right, double& top, double& bottom,
                                     const platform::Rect& s, const platform::Rect& p) {
  const double xMin = GetXMin(), xMax = GetXMax(), yMin = GetYMin(), yMax = GetYMax();
  double l = PixelToValueX(s.left, xMin, xMax, p), r = PixelToValueX(s.right - 1, xMin, xMax, p);
  double t = PixelToValueY(s.top, yMin, yMax, p), b = PixelToValueY(s.bottom - 1, yMin, yMax, p);
  const int rotation = GetRotation();
  RotateRangeMapping(l, r, t, b, xMin, xMax, yMin, yMax, rotation % 180 ? (rotation + 180) % 360 : rotation);
  MirrorRange(l, r, t, b, xMin, xMax, yMin, yMax, MirrorsX(), MirrorsY());
  // A clamped edge knows just the view's border, so its true bound must survive. With bounds of -3
  // to 4 in a view from 0, left stays -3.
  if (!(m_outOfView & kLeft)) left = l;
  if (!(m_outOfView & kRight)) right = r;
  if (!(m_outOfView & kTop)) top = t;
  if (!(m_outOfView & kBottom)) bottom = b;
}

bool CMetaSegment::CommitPixelRect() {
  if (!m_userMoved) return false;
  double l = m_info.left, r = m_info.right, t = m_info.top, b = m_info.bottom;
  PixelRectToBounds(l, r, t, b, m_screenRect, m_plotRect);
  SetBounds(l, r, t, b);
  // Cleared after SetBounds, which may set it. The pixels are the source here, and computing them
  // again from the bounds could shift them by rounding.
  m_stale = false;
  m_userMoved = false;
  return true;
}

platform::Rect CMetaSegment::CalcPixelRect(const platform::Rect& plot) {
  if (m_stale || plot != m_plotRect) {
    m_screenRect = BoundsToPixelRect(plot);
    m_plotRect = plot;
    // Must be cleared, and the plot stored, before Layout: that calls back into this method and
    // would otherwise recurse without end.
    m_stale = false;
    Layout(plot);
  }
  return m_screenRect;
}

// Takes over just the named edges and leaves the bounds for CommitPixelRect to update. An
// unchanged rectangle in the same plot is no move and gives false.
bool CMetaSegment::SetPixelRectEdges(const platform::Rect& screen, const platform::Rect& plot, int edges) {
  platform::Rect r = m_screenRect;
  if (edges & kLeft) r.left = screen.left;
  if (edges & kRight) r.right = screen.right;
  if (edges & kTop) r.top = screen.top;
  if (edges & kBottom) r.bottom = screen.bottom;
  if (r == m_screenRect && plot == m_plotRect) return false;
  m_screenRect = r;
  m_plotRect = plot;
  m_userMoved = true;
  return true;
}

platform::Rect CMetaSegment::UpdateArea() const { return InflateSegment(m_screenRect, 2); }

int CMetaSegment::HitTest(const platform::Rect& plot, platform::Point pt, bool tolerance) {
  const int t = tolerance ? 2 : 0;
  const platform::Rect r = CalcPixelRect(plot);
  if (!SegmentContains(InflateSegment(r, t), pt)) return kOutside;
  // With a tolerance of 2, an edge at 10 is hit from 8 to 12. A corner sets two bits, and a very
  // narrow segment can set both opposite ones.
  const auto near = [t](int a, int edge) { return edge - t <= a && a <= edge + t; };
  const int code = (near(pt.x, r.left) ? kLeft : 0) | (near(pt.x, r.right) ? kRight : 0) |
                   (near(pt.y, r.top) ? kTop : 0) | (near(pt.y, r.bottom) ? kBottom : 0);
  return code ? code : kInside;
}

// The edge to drag after the locks are applied. A corner with one locked direction becomes a whole
// move, since kInside replaces both of its bits.
int CMetaSegment::HitTestMovable(const platform::Rect& plot, platform::Point pt) {
  if (m_info.interactionMode == 0) return kOutside;
  int code = HitTest(plot, pt, true);
  const uint32_t lock = m_info.flags & Info::kFixMask;
  // An edge that may not move takes the whole segment along instead.
  for (int edge : {kLeft, kRight})
    if ((code & edge) && lock == HorizontalLock()) code = kInside;
  for (int edge : {kTop, kBottom})
    if ((code & edge) && lock == VerticalLock()) code = kInside;
  return code;
}

MousePointer CMetaSegment::GetMousePointer(int hit, uint32_t keyState) {
  if (m_info.interactionMode == 1) return MousePointer::kHand;
  if (m_info.interactionMode != 2) return MousePointer::kNone;
  // All required keys must be held, and a requirement of 0 is met at once. Without them the hand
  // appears in the normal range mode; other modes go on to the sizing pointers.
  if ((keyState & m_info.requiredKeys) != m_info.requiredKeys) {
    if (GetRangeMode() == RangeMode::kNormal) return MousePointer::kHand;
  }
  switch (hit) {
    // MoveBy refuses a whole move while an edge is out of view, so the move pointer is not offered
    // then.
    case kInside: return m_outOfView ? MousePointer::kHand : MousePointer::kSizeAll;
    case kLeft: case kRight: return MousePointer::kSizeWE;
    case kTop: case kBottom: return MousePointer::kSizeNS;
    case kLeft | kTop: case kRight | kBottom: return MousePointer::kSizeNWSE;
    case kRight | kTop: case kLeft | kBottom: return MousePointer::kSizeNESW;
    default: return MousePointer::kNone;
  }
}

bool CMetaSegment::MoveBy(int dx, int dy, const platform::Rect& b, int c) {
  const uint32_t lock = m_info.flags & Info::kFixMask;
  if (lock == HorizontalLock()) dx = 0;
  if (lock == VerticalLock()) dy = 0;
  platform::Rect r = m_screenRect;
  // Each mask joins the whole-move bit 1 with one edge bit, so the edge is held in b in both kinds
  // of drag. With r.left 4 and b.left 0, a dx of -10 becomes -4; a whole move keeps its width
  // because both edges get the same dx.
  if ((c & 3) && r.left + dx < b.left) dx = b.left - r.left;
  if ((c & 5) && r.right + dx > b.right) dx = b.right - r.right;
  if ((c & 9) && r.top + dy < b.top) dy = b.top - r.top;
  if ((c & 17) && r.bottom + dy > b.bottom) dy = b.bottom - r.bottom;
  // Opposite edges never cross.
  const int w = r.Width(), h = r.Height();
  if ((c & kLeft) && dx > 0 && w - dx < 2) dx = w;
  if ((c & kRight) && dx < 0 && w + dx < 2) dx = -w;
  if ((c & kTop) && dy > 0 && h - dy < 2) dy = h;
  if ((c & kBottom) && dy < 0 && h + dy < 2) dy = -h;
  if (dx == 0 && dy == 0) return false;
  // A whole move (1, or both opposite edges) needs every edge in view.
  const bool whole = c == kInside && !m_outOfView;
  if (whole || (c & kLeft)) r.left += dx;
  if (whole || (c & kRight)) r.right += dx;
  if (whole || (c & kTop)) r.top += dy;
  if (whole || (c & kBottom)) r.bottom += dy;
  m_info.modified = SetPixelRectEdges(r, b, (kLeft | kRight | kTop | kBottom) & ~m_outOfView);
  // The plot is now b, so unless the bounds are stale, Layout takes the moved rectangle as it is
  // and rebuilds the lines.
  Layout(b);
  return true;
}

std::wstring CMetaSegment::GetToolTipText(platform::Point pt) {
  static constexpr const char* kFormats[6] = {"min=%.2f", "max=%.2f", "mean=%.2f", "median=%.2f", "IQR min=%.2f", "IQR max=%.2f"};
  // The first line within 2 pixels wins, in slot order. The ends are sorted for the test because a
  // line may run either way; if no line is near, the segment's own text is the tip.
  for (int i = 0; i < 6; ++i) {
    const MsLine* line = m_parts[i];
    if (!line || !(std::min(line->x1, line->x2) - 2 <= pt.x && pt.x <= std::max(line->x1, line->x2) + 2 &&
                   std::min(line->y1, line->y2) - 2 <= pt.y && pt.y <= std::max(line->y1, line->y2) + 2))
      continue;
    char buffer[64];
    // A very long number is cut at 63 characters and the buffer is still terminated, so the length
    // taken below holds.
    std::snprintf(buffer, sizeof buffer, kFormats[i], GetStatistic(kStatistics[i]));
    std::wstring text(buffer, buffer + std::char_traits<char>::length(buffer));
    if (!m_info.label.empty()) text += L" " + m_info.label;
    return text;
  }
  return m_info.text;
}

double CMetaSegment::GetStatistic(uint32_t code) const {
  switch (code) {
    case Info::kMinLine: return m_info.minimum;
    case Info::kMaxLine: return m_info.maximum;
    case Info::kMeanLine: return m_info.mean;
    case Info::kMedianLine: return m_info.median;
    // The two figure codes double as keys of the box ends: kBox for the lower quartile, kWhiskers
    // for the upper.
    case Info::kBox: return m_info.lowerQuartile;
    case Info::kWhiskers: return m_info.upperQuartile;
    default: return 0.0;
  }
}

// The pixel of a value along the measuring axis. The 0 fills the other coordinate, which is
// dropped after mirroring.
int CMetaSegment::StatPixel(double v, const platform::Rect& p) {
  const PixelMirror mirror(*this, p);
  if (m_info.flags & Info::kVertical) return mirror({0, ValueToPixelY(v, GetYMin(), GetYMax(), p)}).y;
  return mirror({ValueToPixelX(v, GetXMin(), GetXMax(), p), 0}).x;
}

// A line across the measuring axis, centred in r. For a width of 40, divisor 8 gives a half of 5
// and a line of 10; divisor 4 gives 20, half the width.
MsLine CMetaSegment::MakeStatLine(uint32_t code, const platform::Rect& r, int divisor, const platform::Rect& p) {
  const int at = StatPixel(GetStatistic(code), p);
  if (m_info.flags & Info::kVertical) {
    const int half = r.Width() / divisor, c = (r.left + r.right) / 2;
    return {code, c - half, at, c + half, at};
  }
  const int half = r.Height() / divisor, c = (r.top + r.bottom) / 2;
  return {code, at, c - half, at, c + half};
}

// Runs along the measuring axis between two statistics. Its code is 0 and it gets no slot in
// m_parts, so it has no tooltip.
MsLine CMetaSegment::MakeWhiskerLine(uint32_t a, uint32_t b, const platform::Rect& r, const platform::Rect& p) {
  const int from = StatPixel(GetStatistic(a), p), to = StatPixel(GetStatistic(b), p) + 1;
  if (m_info.flags & Info::kVertical) {
    const int c = (r.left + r.right) / 2;
    return {0, c, from, c, to};
  }
  const int c = (r.top + r.bottom) / 2;
  return {0, from, c, to, c};
}

void CMetaSegment::Layout(const platform::Rect& p) {
  platform::Rect r = CalcPixelRect(p);
  // Edges may lie at most one pixel outside the plot.
  r = {std::max(r.left, p.left - 1), std::max(r.top, p.top - 1), std::min(r.right, p.right + 1),
       std::min(r.bottom, p.bottom + 1)};
  m_figure.clear();
  m_frame.clear();
  // The slots point into m_figure and must be reset together with it. A list keeps its elements in
  // place when others are added at either end, so the pointers stored below stay valid.
  std::fill(std::begin(m_parts), std::end(m_parts), nullptr);
  const uint32_t flags = m_info.flags;
  switch (flags & Info::kStyleMask) {
    case Info::kBoxWhisker: {
      // Minimum and maximum get short lines, mean and median lines twice as long.
      static constexpr int kDivisors[4] = {8, 8, 4, 4};
      for (int i = 0; i < 4; ++i)
        if (flags & kStatistics[i]) {
          m_figure.push_front(MakeStatLine(kStatistics[i], r, kDivisors[i], p));
          m_parts[i] = &m_figure.front();
        }
      if (flags & Info::kBox) {
        const MsLine lower = MakeStatLine(Info::kBox, r, 4, p), upper = MakeStatLine(Info::kWhiskers, r, 4, p);
        m_figure.push_back(lower);
        m_parts[4] = &m_figure.back();
        m_figure.push_back(upper);
        m_parts[5] = &m_figure.back();
        // These two join the ends of the quartile lines and close the box.
        m_figure.push_back({0, lower.x1, lower.y1, upper.x1, upper.y1});
        m_figure.push_back({0, lower.x2, lower.y2, upper.x2, upper.y2});
      }
      const uint32_t all = Info::kMinLine | Info::kMaxLine | Info::kBox | Info::kWhiskers;
      // With the complete set the whiskers stop at the box, so that no line crosses it. Otherwise
      // a single line runs from minimum to maximum, put in front of the list so that the others
      // are drawn over it.
      if ((flags & all) == all) {
        m_figure.push_back(MakeWhiskerLine(Info::kMinLine, Info::kBox, r, p));
        m_figure.push_back(MakeWhiskerLine(Info::kWhiskers, Info::kMaxLine, r, p));
      } else {
        m_figure.push_front(MakeWhiskerLine(Info::kMinLine, Info::kMaxLine, r, p));
      }
      break;
    }
    case Info::kDimensionLine:
      if (flags & Info::kVertical) {
        // The middle pixel with the exclusive right edge taken off: 10 and 31 cover pixels 10 to
        // 30 and give 20.
        const int m = (r.left + r.right - 1) / 2;
        m_figure.push_front({Info::kDimensionLine, r.left, r.top, r.right, r.top});
        m_figure.push_front({Info::kDimensionLine, r.left, r.bottom - 1, r.right, r.bottom - 1});
        m_figure.push_front({Info::kDimensionLine, m, r.top, m, r.bottom - 1});
      } else {
        const int m = (r.top + r.bottom - 1) / 2;
        m_figure.push_front({Info::kDimensionLine, r.left, r.top, r.left, r.bottom});
        m_figure.push_front({Info::kDimensionLine, r.right - 1, r.top, r.right - 1, r.bottom});
        m_figure.push_front({Info::kDimensionLine, r.left, m, r.right - 1, m});
      }
      break;
    case 0: {
      // Edges outside the view are not drawn; the selection frame lies one pixel inside.
      const auto edges = [&](std::list<MsLine>& list, int d) {
        if (!(m_outOfView & kLeft)) list.push_back({0, r.left + d, r.top, r.left + d, r.bottom});
        if (!(m_outOfView & kBottom)) list.push_back({0, r.left, r.bottom - 1 - d, r.right, r.bottom - 1 - d});
        if (!(m_outOfView & kRight)) list.push_back({0, r.right - 1 - d, r.bottom - 1, r.right - 1 - d, r.top});
        if (!(m_outOfView & kTop)) list.push_back({0, r.right - 1, r.top + d, r.left, r.top + d});
      };
      edges(m_figure, 0);
      edges(m_frame, 1);
      break;
    }
    default: break;
  }
  // Draw reads this to find the plot it must lay out again afterwards.
  m_savedRect = p;
}

int CMetaSegment::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  DrawSegment(dc, rect, kScreen, m_info.lineWidth);
  return 0;
}

int CMetaSegment::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  // Read before CalcPixelRect, whose layout overwrites it with the target rectangle.
  const platform::Rect saved = m_savedRect;
  m_stale = true;
  CalcPixelRect(rect);
  DrawSegment(dc, rect, mode, 10 * m_info.lineWidth);
  // Brings pixels and lines back to the former plot, so that hit tests and tooltips keep working
  // after drawing elsewhere.
  m_stale = true;
  CalcPixelRect(saved);
  return 0;
}

void CMetaSegment::DrawSegment(platform::DrawingContext& dc, const platform::Rect& clip, int mode, int w) {
  if (!IsVisible()) return;
  platform::SavedContext saved(dc);
  dc.IntersectClip(clip);
  const platform::Rect r = CalcPixelRect(clip);
  // The text box stays 2 units inside the visible part of the segment, not inside its full extent.
  const platform::Rect t{std::max(r.left, clip.left) + 2, std::max(r.top, clip.top) + 2,
                         std::min(r.right, clip.right) - 2, std::min(r.bottom, clip.bottom) - 2};
  const bool filled = (m_info.flags & Info::kFilled) != 0;
  const uint32_t style = m_info.flags & Info::kStyleMask;
  platform::Color line = m_info.lineColor, fill = m_info.fillColor, text = m_info.textColor;
  // A plain unfilled frame is not inverted; its selection shows through the inner frame alone. The
  // text changes colour just where it stands on an inverted fill.
  if (mode == kScreen && m_info.selected && m_info.invertWhenSelected && (filled || style != 0)) {
    line = platform::InvertColor(line);
    fill = platform::InvertColor(fill);
    if (filled) text = platform::InvertColor(text);
  }
  if (filled && m_picture)
    dc.DrawImage(m_picture->Image(), {0, 0, m_picture->width, m_picture->height}, r);
  else if (filled && (style == 0 || style == Info::kNoFrame))
    dc.FillSolidRect(r, fill);
  const platform::Pen solid{platform::PS_SOLID, w, line}, dashed{platform::PS_DASH, w, line};
  for (const MsLine& l : m_figure) {
    // Slot 3 is the median, told from the mean by its dashes. An empty slot matches no line.
    dc.SetPen(&l == m_parts[3] ? dashed : solid);
    dc.Line({l.x1, l.y1}, {l.x2, l.y2});
  }
  dc.SetPen(solid);
  if (m_info.selected)
    for (const MsLine& l : m_frame) dc.Line({l.x1, l.y1}, {l.x2, l.y2});
  // A box plot has no room for text; there it appears as the tooltip instead.
  if (!m_info.text.empty() && style != Info::kBoxWhisker) {
    dc.SetFont(m_font);
    dc.SetTextColor(text);
    DrawText(dc, t, w);
  }
}

void CMetaSegment::DrawText(platform::DrawingContext& dc, platform::Rect t, int lineWidth) {
  std::vector<std::wstring> lines;
  for (size_t start = 0;;) {
    // The separator is the two characters backslash and n, not a line feed, hence the step of 2
    // below. At least one line results, even if empty.
    const size_t end = m_info.text.find(L"\\n", start);
    lines.push_back(m_info.text.substr(start, end == std::wstring::npos ? end : end - start));
    if (end == std::wstring::npos) break;
    start = end + 2;
  }
  int across = int(m_info.flags & Info::kAlignAcross), along = int(m_info.flags & Info::kAlignAlong);
  const int h = dc.TextExtent(m_info.text).cy;
  // A line that is too wide loses characters from its end until it fits, and then the whole text
  // is aligned left.
  for (std::wstring& line : lines)
    if (dc.TextExtent(line).cx > t.Width()) {
      while (!line.empty() && dc.TextExtent(line).cx > t.Width()) line.pop_back();
      across = 4;
    }
  const uint32_t style = m_info.flags & Info::kStyleMask;
  const bool dimension = style == Info::kDimensionLine;
  // On a dimension line the first text line stands above it, so the others have half the height.
  // With h = 16 and a height of 60, three lines need 32 of 30 and one goes; plain text may keep
  // three, 48 of 60. Two lines there, or one here, stay in any case.
  const auto tooMany = [&] {
    const int n = int(lines.size());
    return dimension ? n > 2 && (n - 1) * h > t.Height() / 2 : n > 1 && n * h > t.Height();
  };
  if (tooMany()) {
    while (tooMany()) lines.pop_back();
    along = 0;
  }
  const auto draw = [&](const std::wstring& line, const platform::Rect& box, int vertical) {
    const int w = dc.TextExtent(line).cx;
    const int x = across == 4 ? box.left : across == 8 ? box.right - w : box.left + (box.Width() - w) / 2;
    const int y = vertical == 16 ? box.top : vertical == 32 ? box.bottom - h : box.top + (box.Height() - h) / 2;
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    dc.TextOut({x, y}, line);
  };
  const auto shift = [](platform::Rect& r, int dy) { r.top += dy, r.bottom += dy; };
  if (dimension) {
    // Lifts the centred text by half its height and half the line width, so that it rests on the
    // line.
    shift(t, -(lineWidth / 2 + h / 2));
    draw(lines[0], t, 0);
    shift(t, h + lineWidth);
    for (size_t i = 1; i < lines.size(); ++i) {
      shift(t, h);
      draw(lines[i], t, 0);
    }
    return;
  }
  if (along == 32) {
    // Bottom alignment draws the last line first and moves the box up by one line each time.
    for (size_t i = lines.size(); i-- > 0;) {
      draw(lines[i], t, 32);
      shift(t, -h);
    }
    return;
  }
  // Centres the block: three lines of 16 start 16 higher, at -16, 0 and 16 around the middle. Top
  // alignment needs no shift.
  if (along == 0) shift(t, -(int(lines.size() - 1) * h) / 2);
  for (const std::wstring& line : lines) {
    draw(line, t, along);
    shift(t, h);
  }
}
