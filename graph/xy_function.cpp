/*
 * Draws an x/y set as a curve. Plot picks the index range to show, maps those points to pixels,
 * splits them into runs at gap values, draws each run as line, dots or area, and puts the symbols
 * on top. The data set is held by plain pointer, so it must outlive the function.
 */
#include "graph/xy_function.h"

#include "graph/data_symbol.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

CXYFunction::CXYFunction(std::wstring name, CXYDataSet* set, double xMin, double xMax, double yMin,
                         double yMax, uint32_t style, int penStyle, int penWidth,
                         platform::Color penColor, platform::Color printColor, bool ownRange)
    : CXYPointsFunction(std::move(name), xMin, xMax, yMin, yMax, style, {penStyle, penWidth, penColor}, printColor,
                        ownRange),
      m_set(set) {}

void CXYFunction::SetGapValue(double gap) {
  platform::CriticalSectionLock lock(m_lock);
  m_gap = gap;
}

int CXYFunction::Plot(platform::DrawingContext& dc, const platform::Rect& rect,
                      platform::Color color, int width) {
  if (!IsVisible()) return 0;
  int first = 0, n = m_set->GetLength();
  // With x 0 to 99 and a view of 10.5 to 20.5, first is 10 and the ceiling 21, which makes 12
  // points. The extra points let the line run to the edges. Unordered x has no such range, so all
  // its points are mapped.
  if (n > 0 && m_set->IsXAscending()) {  // one point beyond each end of the visible range
    first = m_set->FindFloor(GetXMin());
    n = m_set->FindCeil(GetXMax()) - first + 1;
  }
  if (n <= 0) return 0;

  platform::SavedContext saved(dc);
  dc.IntersectClip(rect);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  const double* ys = m_set->GetYArray() + first;
  const std::vector<platform::Point>& points =
      m_mapper.Map(*this, {m_set->GetXArray() + first, size_t(n)}, {ys, size_t(n)}, r);
  const bool gaps = (m_style & kGaps) != 0;
  // The index counts from first, as in points. The comparison is exact, so a NaN gap value would
  // match nothing.
  auto isGap = [&](int i) { return gaps && ys[i] == m_gap; };
  auto square = [&](platform::Point p) {
    const int left = p.x - width / 2, top = p.y - width / 2;
    dc.FillSolidRect({left, top, left + width, top + width}, color);
  };

  // Runs of consecutive points that are not gaps.
  for (int start = 0; start < n;) {
    if (isGap(start)) {
      ++start;
      continue;
    }
    // end is inclusive: y values 1, 2, 0, 3, 4 with gap 0 give the runs 0 to 1 and 3 to 4.
    int end = start;
    while (end + 1 < n && !isGap(end + 1)) ++end;
    const std::span<const platform::Point> run(points.data() + start, size_t(end - start + 1));
    switch (m_style & kLineMask) {
      case kLine:
        // A single point has no segment, so the square after it is its only mark.
        if (run.size() > 1) SafePolyline(dc, run, color);
        square(run.back());
        break;
      case kDots:
        for (const platform::Point& p : run) square(p);
        break;
      case kArea: {
        std::vector<platform::Point> area(run.begin(), run.end());
        // The two corners under the last and first points close the outline along the bottom edge,
        // in that order so that the sides do not cross.
        area.push_back({run.back().x, r.bottom});
        area.push_back({run.front().x, r.bottom});
        platform::SavedContext brush(dc);
        dc.SetBrush(color);
        dc.Polygon(area);
        break;
      }
      default: break;
    }
    start = end + 1;
  }

  // Style 24 gives symbol number 3 here.
  if (std::unique_ptr<CDataSymbol> symbol = CDataSymbol::Make((m_style >> 3) & 7))
    for (int i = 0; i < n; ++i)
      if (!isGap(i)) symbol->Draw(dc, points[i], color);
  return 0;
}
