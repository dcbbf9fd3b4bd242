/*
 * Draws the newest lines of a spectrum data set as a stack of filled curves, the oldest at the
 * back. A pass measures the plot, copies lines not yet taken from the set into m_cache, then moves
 * a block step by step over the rectangle and draws one cached line in each position. The cache
 * and the point buffers are shared by screen and picture passes, so a pass holds m_lock from start
 * to end, and the setters take the same lock. Lines must be taken before the stack is drawn, since
 * drawing reads only the cache.
 */
#include "graph/3d_spectrogram.h"

#include <algorithm>
#include <cmath>

#include "graph/pixel_mapping.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

C3DSpectrogram::C3DSpectrogram(std::wstring name, CSpecDataSet* set, double widthFraction, double heightFraction,
                               const platform::Pen& pen, const Colors& colors, bool ownRange)
    : CSpecFunction(std::move(name), set, ownRange),
      m_widthFraction(widthFraction),
      m_heightFraction(heightFraction),
      m_pen(pen),
      m_colors(colors) {}

void C3DSpectrogram::SetPen(const platform::Pen& pen) {
  platform::CriticalSectionLock lock(m_lock);
  m_pen = pen;
}

void C3DSpectrogram::SetDepth(double widthFraction, double heightFraction) {
  platform::CriticalSectionLock lock(m_lock);
  m_widthFraction = widthFraction;
  m_heightFraction = heightFraction;
}

void C3DSpectrogram::SetColors(const Colors& colors) {
  platform::CriticalSectionLock lock(m_lock);
  m_colors = colors;
}

// With the counter back at 0, the next pass copies again whatever the set still counts, up to the
// history length.
void C3DSpectrogram::ResetImage() {
  platform::CriticalSectionLock lock(m_lock);
  m_linesTaken = 0;
  m_cache.clear();
}

// With fractions 0.5 and 0.4f, a 400 x 300 plot gives a block of 200 x 120 and a descent just
// below 180, hence 89 lines and an xStep of 200 / 89, about 2.25.
C3DSpectrogram::Geometry C3DSpectrogram::Measure(const platform::Rect& r) const {
  const int w = r.Width(), h = r.Height();
  const double f = std::abs(m_widthFraction);
  Geometry g;
  g.dx = int(std::floor(f * w + 0.5));
  g.dy = int(std::floor(m_heightFraction * h + 0.5));
  // A line for every two pixels the stack descends; at least one, so that
  // a plot only a few pixels high still has a step.
  g.lines = std::max(1, int((h - m_heightFraction * h) * 0.5));
  g.xStep = (w - f * w) / g.lines;
  g.yStep = (h - m_heightFraction * h) / g.lines;
  // A fraction of 0 or more starts the stack at the top right, and it then moves left; a negative
  // one starts at the top left and moves right.
  g.back = m_widthFraction >= 0 ? platform::Rect{r.right - g.dx, r.top, r.right, r.top + g.dy}
                                 : platform::Rect{r.left, r.top, r.left + g.dx, r.top + g.dy};
  return g;
}

void C3DSpectrogram::TakeNewLines(int history) {
  const int64_t count = m_set->GetLineCount();
  if (count < m_linesTaken) m_linesTaken = 0;  // the set restarted
  int64_t fresh = count - m_linesTaken;
  if (fresh > history) {
    m_linesTaken += fresh - history;
    fresh = history;
  }
  for (int64_t i = 0; i < fresh; ++i) {
    const std::span<const double> line = m_set->GetLine(m_linesTaken + i);
    std::vector<double> copy;
    // An array of the old spectrum length is reused only when it still fits.
    if (m_cache.size() >= size_t(history) && m_cache.front().size() == line.size()) {
      // The oldest line would be dropped anyway, so its array is moved out and refilled, which
      // saves an allocation per line.
      copy = std::move(m_cache.front());
      m_cache.pop_front();
    }
    copy.assign(line.begin(), line.end());
    m_cache.push_back(std::move(copy));
  }
  while (m_cache.size() > size_t(history)) m_cache.pop_front();
  m_linesTaken = count;
}

// Fills m_points with the curve of one line and a base point at each end, n + 2 points in all, and
// returns n. A result of 0 means no bin is in view, and m_points then still holds an earlier line.
int C3DSpectrogram::LineToPoints(std::span<const double> line, const platform::Rect& block) {
  const int first = m_set->FindBinFloor(GetXMin()), last = m_set->FindBinCeil(GetXMax());
  const std::span<const double> axis = m_set->GetBinAxis();
  // The line and the axis may be shorter than the bin range asks for; the smallest count keeps
  // both subspans in bounds.
  const int n = std::min({last - first + 1, int(line.size()) - first, int(axis.size()) - first});
  if (n <= 0) return 0;
  m_xs.resize(size_t(n));
  m_ys.resize(size_t(n));
  MapValuesToPixelsX(axis.subspan(size_t(first), size_t(n)), m_xs, GetXMin(), GetXMax(), block);
  MapValuesToPixelsY(line.subspan(size_t(first), size_t(n)), m_ys, GetYMin(), GetYMax(), block);
  m_points.resize(size_t(n) + 2);
  const PixelMirror mirror(*this, block);
  for (int i = 0; i < n; ++i) {
    // A mirrored axis is read from its last bin backwards, so the points still run from left to
    // right.
    const int x = MirrorsX() ? mirror({m_xs[size_t(n - 1 - i)], 0}).x : m_xs[size_t(i)];
    const int y = MirrorsX() ? m_ys[size_t(n - 1 - i)] : m_ys[size_t(i)];
    m_points[size_t(i) + 1] = {x, std::clamp(y, block.top, block.bottom - 1)};
  }
  // The outer bins are rounded outwards and can lie beyond the view, so the end points are pulled
  // back to the block's edges.
  m_points[1].x = std::max(m_points[1].x, block.left);
  m_points[size_t(n)].x = std::min(m_points[size_t(n)].x, block.right - 1);
  m_points[0] = {m_points[1].x, block.bottom};
  m_points[size_t(n) + 1] = {m_points[size_t(n)].x, block.bottom};
  return n;
}

void C3DSpectrogram::DrawStack(platform::DrawingContext& dc, const platform::Rect& r, const Geometry& g, int mode) {
  const bool print = mode == kPrinter;
  const platform::Color background = print ? m_colors.printBackground : m_colors.background;
  const platform::Color fill = print ? m_colors.printFill : m_colors.fill;
  // The pen's width is screen pixels, as many as a picture or page counts to the pixel.
  const platform::Pen linePen{m_pen.style, dc.DeviceToLogical({m_pen.width, 0}).cx,
                              print ? m_colors.printLine : m_pen.color, print};
  dc.FillSolidRect(r, background);
  const bool leftwards = m_widthFraction >= 0;
  platform::Rect block = g.back;
  double xCarry = 0, yCarry = 0;
  for (const std::vector<double>& line : m_cache) {  // oldest at the back
    // Steps are rounded to whole pixels and the remainder is carried on, so errors do not add up:
    // an xStep of 2.25 moves 2, 3, 2 and 2 pixels, 9 in all.
    const int ix = int(std::floor(xCarry + g.xStep + 0.5)), iy = int(std::floor(yCarry + g.yStep + 0.5));
    const int sx = leftwards ? -ix : ix;
    block = {block.left + sx, block.top + iy, block.right + sx, block.bottom + iy};
    xCarry += g.xStep - ix;
    yCarry += g.yStep - iy;
    // What the block behind left uncovered is cleared.
    if (leftwards) dc.FillSolidRect({block.left, block.top, block.left + ix, block.bottom}, background);
    else dc.FillSolidRect({block.right - ix, block.top, block.right, block.bottom}, background);
    dc.FillSolidRect({block.left, block.bottom - iy, block.right, block.bottom}, background);
    const int n = LineToPoints(line, block);
    if (n > 0) {
      const std::span<const platform::Point> points(m_points.data(), size_t(n) + 2);
      dc.SetPen({platform::PS_SOLID, 0, fill});
      dc.SetBrush(fill);
      dc.Polygon(points);
      dc.SetPen(linePen);
      SafePolyline(dc, points, linePen.color);
    }
    // Clears the strip under the block behind that this block has moved away from; its first row
    // is where the base points of that silhouette lie.
    if (leftwards) dc.FillSolidRect({block.right, block.bottom - iy, block.right + ix, block.bottom}, background);
    else dc.FillSolidRect({block.left - ix, block.bottom - iy, block.left, block.bottom}, background);
  }
}

int C3DSpectrogram::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  return DrawPass(dc, rect, kScreen, true);
}

int C3DSpectrogram::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  return DrawPass(dc, rect, mode, false);
}

int C3DSpectrogram::DrawPass(platform::DrawingContext& dc, const platform::Rect& rect, int mode, bool screen) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  // The clip is set before the rotation, so it applies to the unrotated rectangle.
  dc.IntersectClip(rect);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  if (r.IsEmpty()) return 0;
  Geometry g = Measure(r);
  if (screen) {
    // The history is sized before lines are taken, because resizing can restart the set, and
    // TakeNewLines then has to see the new count.
    m_set->SetHistoryLength(g.lines);
    // A whole step of 2 pixels gives each line the same descent on screen; 89 lines use 178 of the
    // 180 pixels.
    g.yStep = 2.0;
    TakeNewLines(g.lines);
  } else {
    // A picture or a printout, in either colours, shows the stack of the
    // screen scaled to its rectangle: a step for each line of the history,
    // which it leaves as the screen sized it.
    const int history = std::max(1, m_set->GetHistoryLength());
    TakeNewLines(history);
    // Measure's line count does not fit here: a 4000 x 3000 picture with a history of 89 gets
    // steps of about 22.5 and 20.2.
    g.xStep = (r.Width() - std::abs(m_widthFraction) * r.Width()) / history;
    g.yStep = (r.Height() - m_heightFraction * r.Height()) / history;
  }
  DrawStack(dc, r, g, mode);
  return 0;
}
