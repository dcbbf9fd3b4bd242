/*
 * Turns the ring of a CParamDataSet into pixels and draws them in the kind the flags select.
 * CPenFunction's Paint and Draw call Plot with the lock held and the pen selected; it maps the
 * values, oldest first, into m_xPixels and m_yPixels, mirrors them and marks gaps. DrawPoints then
 * splits the points into runs and adds symbols, and DrawRun shapes each run in m_points. The three
 * buffers are shared by these steps, so their contents count only for the call in progress.
 */
#include "graph/param_function.h"

#include <algorithm>
#include <cmath>

#include "graph/data_symbol.h"
#include "graph/pixel_mapping.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

// The set is borrowed, not owned, and must outlive this object. View and range of the y axis start
// out equal, so the whole range is visible.
CParamFunction::CParamFunction(std::wstring name, CParamDataSet* set, double yMin, double yMax, unsigned flags,
                               const platform::Pen& pen, platform::Color printColor, bool ownRange)
    : CPenFunction(std::move(name), pen, printColor, ownRange), m_set(set), m_flags(flags) {
  SetRangeAndView(AxisBit(kAxisY), yMin, yMax, yMin, yMax);
}

// Joins while the pixel and point buffers still exist; they are gone by the time the base
// destructor runs.
CParamFunction::~CParamFunction() { JoinWorker(); }

// Paint and Draw hold the same lock throughout Plot, so the flags cannot change in the middle of a
// drawing.
void CParamFunction::SetFlags(unsigned flags) {
  platform::CriticalSectionLock lock(m_lock);
  m_flags = flags;
}

void CParamFunction::SetGapValue(double value) {
  platform::CriticalSectionLock lock(m_lock);
  m_gapValue = value;
}

platform::Rect CParamFunction::UpdateColumns(const platform::Rect& screen, const platform::Rect& r) {
  CGraphHost* host = GetHost();
  const platform::Rect u = host ? host->GetUpdateRect() : platform::Rect{};
  // Without a host or an update rectangle the whole plot counts as needing repaint.
  if (u.IsEmpty()) return r;
  // Undo the turn: the inverse of each quarter turn maps the corners back.
  platform::Rect t;
  switch (GetRotation()) {
    case 90: t = {screen.top + screen.bottom - u.bottom, u.left, screen.top + screen.bottom - u.top, u.right}; break;
    // On a screen of {0, 0, 100, 11} the update rectangle {0, 0, 10, 11} becomes {90, 0, 100, 11}:
    // the left columns show the end of the track.
    case 180:
      t = {screen.left + screen.right - u.right, screen.top + screen.bottom - u.bottom,
           screen.left + screen.right - u.left, screen.top + screen.bottom - u.top};
      break;
    case 270: t = {u.top, screen.left + screen.right - u.right, u.bottom, screen.left + screen.right - u.left}; break;
    default: t = u; break;
  }
  // The mirror belongs to the turned frame, so it is undone after the turn. Left and right trade
  // places to keep left <= right.
  if (MirrorsX()) t = {r.left + r.right - t.right, t.top, r.left + r.right - t.left, t.bottom};
  return t;
}

// The width does not matter: lines and areas draw with the selected pen.
int CParamFunction::Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int) {
  if (!IsVisible() || m_set->GetCount() == 0) return 0;
  platform::SavedContext saved(dc);
  // The clip is given in screen coordinates and so must be set before the turn.
  dc.IntersectClip(rect);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  SetPlotRect(r);
  const platform::Rect u = UpdateColumns(rect, r);
  const double* y = m_set->GetYBuffer();
  const unsigned n = m_set->GetLength(), c = m_set->GetCount();
  // The x mapping below needs a span of n - 1 that is not 0.
  if (n < 2) return 0;
  // Until the ring has filled, only its first c slots hold received values.
  const unsigned m = std::min(n, c);
  m_xPixels.resize(n);
  m_yPixels.resize(n);
  TestAndClearPlotRectChanged(true);  // the plot is always redrawn whole
  IsViewChanged(AxisBit(kAxisX), true);
  IsRangeChanged(AxisBit(kAxisX), true);
  TestAndClearChanged(true);

  MapValuesToPixelsX({m_set->GetXBuffer(), n}, m_xPixels, 0.0, n - 1, r);
  const double lo = GetYMin(), hi = GetYMax();
  // The slot of the oldest value. With n = 100 and c = 150 it is 50: slots 50 to 99 go to points 0
  // to 49, then slots 0 to 49 to points 50 to 99.
  const unsigned start = c < n ? 0 : c % n;
  if (c < n) {
    MapValuesToPixelsY({y, m}, {m_yPixels.data(), m}, lo, hi, r);
  } else {  // wrapped: the oldest value at the left edge
    MapValuesToPixelsY({y + start, n - start}, {m_yPixels.data(), n - start}, lo, hi, r);
    MapValuesToPixelsY({y, start}, {m_yPixels.data() + (n - start), start}, lo, hi, r);
  }
  const PixelMirror mirror(*this, r);
  for (unsigned i = 0; i < m; ++i) {
    const platform::Point p = mirror({m_xPixels[i], m_yPixels[i]});
    m_xPixels[i] = p.x;
    m_yPixels[i] = p.y;
  }
  // Gaps are found by exact comparison of the raw values. This follows the mirror loop, which
  // would otherwise move kGapPixel to another number.
  if (m_flags & kGaps)
    for (unsigned i = 0; i < m; ++i)
      if (y[(start + i) % n] == m_gapValue) m_xPixels[i] = kGapPixel;
  DrawPoints(dc, r, u, m, color);
  return 0;
}

void CParamFunction::DrawPoints(platform::DrawingContext& dc, const platform::Rect& r, const platform::Rect& u,
                                unsigned m, platform::Color color) {
  // Room for the longest run of any kind, since DrawRun writes by index without growing the
  // buffer: steps need 2k - 1 points, an area k + 2.
  m_points.resize(2 * size_t(m) + 2);
  const unsigned kind = m_flags & kKindMask;
  if (!(m_flags & kGaps)) {
    unsigned first = 0, number = m;
    const double perColumn = double(m) / (r.Width() - 1);
    if (kind == kLine && perColumn >= 1) {  // only the columns being repainted
      first = unsigned(std::clamp<double>(std::trunc((u.left - r.left) * perColumn), 0, m));
      number = unsigned(std::clamp<double>(std::trunc((u.right - u.left) * perColumn) + 1, 0, m - first));
    }
    DrawRun(dc, r, first, number, color);
  } else {
    for (unsigned i = 0; i < m;) {
      if (m_xPixels[i] == kGapPixel) {
        ++i;
        continue;
      }
      // Extends the run to the next gap or the end, so that no line crosses a gap.
      unsigned k = 1;
      while (i + k < m && m_xPixels[i + k] != kGapPixel) ++k;
      DrawRun(dc, r, i, k, color);
      i += k;
    }
  }
  // Bits 3 to 5 shifted down: flags of 42 give symbol 5 on a filled area. Symbols come last, on
  // top of the runs, and go on each point that is not a gap.
  if (auto symbol = CDataSymbol::Make(int((m_flags & kSymbolMask) / 8)))
    for (unsigned i = 0; i < m; ++i)
      if (m_xPixels[i] != kGapPixel) symbol->Draw(dc, {m_xPixels[i], m_yPixels[i]}, color);
}

// Draws points first .. first + k - 1; with gaps a run ends on its last pixel.
void CParamFunction::DrawRun(platform::DrawingContext& dc, const platform::Rect& r, unsigned first, unsigned k,
                             platform::Color color) {
  if (k == 0) return;
  const int* x = m_xPixels.data() + first;
  const int* y = m_yPixels.data() + first;
  const bool gaps = (m_flags & kGaps) != 0;
  const unsigned kind = m_flags & kKindMask;
  // One point makes no line and becomes a pixel. A filled run of one still goes on to the polygon
  // that reaches down to the bottom.
  if (kind == kPoints || (k == 1 && kind != kFilled)) {
    for (unsigned i = 0; i < k; ++i) dc.SetPixel({x[i], y[i]}, color);
    return;
  }
  size_t count = 0;
  if (kind == kSteps) {  // each value held until the column of the next point
    for (unsigned i = 0; i < k; ++i) {
      // The corner at the new column and old height: points 0,10 and 1,9 become 0,10 1,10 1,9.
      if (i > 0) m_points[count++] = {x[i], y[i - 1]};
      m_points[count++] = {x[i], y[i]};
    }
  } else {
    for (unsigned i = 0; i < k; ++i) m_points[count++] = {x[i], y[i]};
  }
  if (kind == kFilled) {
    // Closes the area along the bottom, right corner before left, so that the outline does not
    // cross itself.
    m_points[count++] = {x[k - 1], r.bottom};
    m_points[count++] = {x[0], r.bottom};
    platform::SavedContext saved(dc);
    dc.SetBrush(color);
    dc.Polygon({m_points.data(), count});
    return;
  }
  SafePolyline(dc, {m_points.data(), count}, color);
  if (gaps) dc.SetPixel(m_points[count - 1], color);
}
