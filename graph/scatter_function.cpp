#include "graph/scatter_function.h"

#include "graph/data_symbol.h"
#include "graph/rotation_transform.h"
#include "graph/safe_polyline.h"

CScatterFunction::CScatterFunction(std::wstring name, CScatterDataSet* set, double xMin, double xMax,
                                   double yMin, double yMax, uint32_t style, int penStyle,
                                   int penWidth, platform::Color penColor,
                                   platform::Color printColor, bool ownRange)
    : CFunction(std::move(name), ownRange),
      m_style(style),
      m_pen{penStyle, penWidth, penColor},
      m_printColor(printColor),
      m_set(set) {
  SetRangeAndView(AxisBit(kAxisX), xMin, xMax, xMin, xMax);
  SetRangeAndView(AxisBit(kAxisY), yMin, yMax, yMin, yMax);
}

void CScatterFunction::SetStyle(uint32_t style) {
  platform::CriticalSectionLock lock(m_lock);
  m_style = style;
}

void CScatterFunction::SetPen(const platform::Pen& pen) {
  platform::CriticalSectionLock lock(m_lock);
  m_pen = pen;
}

void CScatterFunction::SetPrintColor(platform::Color color) {
  platform::CriticalSectionLock lock(m_lock);
  m_printColor = color;
}

int CScatterFunction::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  dc.SetPen(m_pen);
  return Plot(dc, rect, m_pen.color);
}

int CScatterFunction::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  const platform::Color color = mode == kScreen ? m_pen.color : m_printColor;
  platform::SavedContext saved(dc);
  dc.SetPen({m_pen.style, 10 * m_pen.width, color});
  return Plot(dc, rect, color);
}

int CScatterFunction::Plot(platform::DrawingContext& dc, const platform::Rect& rect,
                           platform::Color color) {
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
