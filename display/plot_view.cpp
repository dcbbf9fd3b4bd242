/*
 * Passes the settings of a plot on to its area, and keeps the two cursors on the ranges of the
 * area: what is set through the coordinates reaches both cursors as well.
 */
#include "display/plot_view.h"

#include "graph/cursor.h"
#include "graph/go_wnd.h"

// m_coordinates refers to m_pair, which the view holds beside it; both start with the same
// ownRange.
CPlotView::CPlotView(CGOWnd& area, bool ownRange)
    : m_area(area), m_pair(-1, 1, -1, 1, -0.5, 0, 0.5, 0, 1, platform::Rgb(255, 255, 255), platform::Rgb(255, 0, 0), 0,
                           platform::Rgb(255, 0, 0), ownRange),
      m_coordinates(m_pair, ownRange) {}

void CPlotView::CCoordinates::SetRangeAndView(uint8_t mask, double viewMin, double viewMax, double min, double max) {
  CCoordinateObject::SetRangeAndView(mask, viewMin, viewMax, min, max);
  for (CCursor* pCursor : {&m_pair.First(), &m_pair.Second()}) pCursor->SetRangeAndView(mask, viewMin, viewMax, min, max);
}

// The mode goes to both cursors, but the answer is that of the area's own coordinates; what the
// cursors return is dropped.
int CPlotView::CCoordinates::SetRangeMode(int mode) {
  for (CCursor* pCursor : {&m_pair.First(), &m_pair.Second()}) pCursor->SetRangeMode(mode);
  return CCoordinateObject::SetRangeMode(mode);
}

void CPlotView::SetBackgrounds(platform::Color screen, platform::Color print) { m_area.SetBackgrounds(screen, print); }

void CPlotView::Invalidate(bool erase) { m_area.SafeInvalidate(erase); }

void CPlotView::AddObject(CGraphObject* object, bool atTail) { m_area.AddObject(object, atTail); }

bool CPlotView::HasObject(const CGraphObject* object) const { return m_area.HasObject(object); }

void CPlotView::RemoveObject(CGraphObject* object) { m_area.RemoveObject(object, false); }
