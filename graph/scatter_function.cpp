#include "graph/scatter_function.h"

#include "graph/data_symbol.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

CScatterFunction::CScatterFunction(std::wstring name, CScatterDataSet* set, double xMin, double xMax,
                                   double yMin, double yMax, uint32_t style, int penStyle,
                                   int penWidth, platform::Color penColor,
                                   platform::Color printColor, bool ownRange)
    : CXYPointsFunction(std::move(name), xMin, xMax, yMin, yMax, style, {penStyle, penWidth, penColor}, printColor,
                        ownRange),
      m_set(set) {}

// Unlike the other pen plots, a cloud draws with a plain pen, and in the
// print colour in every mode but the screen's.
platform::Pen CScatterFunction::DrawingPen(int mode) const {
  return {m_pen.style, 10 * m_pen.width, mode == kScreen ? m_pen.color : m_printColor};
}

// The width does not matter: a connecting line draws with the selected pen.
int CScatterFunction::Plot(platform::DrawingContext& dc, const platform::Rect& rect, platform::Color color, int) {
  if (!IsVisible()) return 0;
  const size_t n = static_cast<size_t>(std::max(0, m_set->FrontCount()));
  platform::SavedContext saved(dc);
  dc.IntersectClip(rect);
  platform::Rect r = rect;
  SetRotationTransform(GetRotation(), r, dc);
  const std::vector<platform::Point>& points =
      m_mapper.Map(*this, {m_set->FrontX(), n}, {m_set->FrontY(), n}, r);
  switch (m_style & 3) {
    case 0: SafePolyline(dc, points, color); break;
    case 1:
      for (const platform::Point& p : points) dc.SetPixel(p, color);
      break;
    default: break;
  }
  if (std::unique_ptr<CDataSymbol> symbol = CDataSymbol::Make((m_style >> 2) & 7))
    for (const platform::Point& p : points) symbol->Draw(dc, p, color);
  return 0;
}
