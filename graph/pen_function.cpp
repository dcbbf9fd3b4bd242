/*
 * Stores a pen and a print colour and wraps a subclass's Plot for screen and direct drawing. Paint
 * selects the pen as stored, Draw the one DrawingPen makes for the mode. Both hold the lock until
 * Plot returns, so Plot must not wait for another thread that needs it.
 */
#include "graph/pen_function.h"

CPenFunction::CPenFunction(std::wstring name, const platform::Pen& pen, platform::Color printColor, bool ownRange)
    : CFunction(std::move(name), ownRange), m_pen(pen), m_printColor(printColor) {}

void CPenFunction::SetPen(const platform::Pen& pen) {
  platform::CriticalSectionLock lock(m_lock);
  m_pen = pen;
}

void CPenFunction::SetPrintColor(platform::Color color) {
  platform::CriticalSectionLock lock(m_lock);
  m_printColor = color;
}

int CPenFunction::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  platform::SavedContext saved(dc);
  dc.SetPen(m_pen);
  return Plot(dc, rect, m_pen.color, m_pen.width);
}

int CPenFunction::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  platform::CriticalSectionLock lock(m_lock);
  if (!IsVisible()) return 0;
  // Made once, so that the selected pen and the colour and width given to Plot agree.
  const platform::Pen pen = DrawingPen(mode);
  platform::SavedContext saved(dc);
  dc.SetPen(pen);
  return Plot(dc, rect, pen.color, pen.width);
}

platform::Pen CPenFunction::DrawingPen(int mode) const {
  return {m_pen.style, 10 * m_pen.width, mode == kPrinter ? m_printColor : m_pen.color, true};
}
