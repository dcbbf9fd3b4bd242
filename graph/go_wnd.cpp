/*
 * Keeps one rectangle of the graph's surface with an ordered list of objects, and passes layout,
 * drawing and repaint requests between them and the graph view. MoveWindow hands a new rectangle
 * down to the objects; Paint and Draw walk the same list, the first clipped to an update area, the
 * second into the caller's rectangle. Requests going up are dropped when there is no graph. The
 * mutex covers the rectangle only, not the list.
 */
#include "graph/go_wnd.h"

#include <algorithm>

#include "graph/graph_view.h"

CGOWnd::CGOWnd(CGraphView* graph) : m_graph(graph) {}

// The objects belong to the graph, which removes them or lets them go first.
CGOWnd::~CGOWnd() = default;

bool CGOWnd::Create(std::wstring name, uint32_t styleFlags, const platform::Rect& rect,
                    platform::Color screenBackground, platform::Color printBackground) {
  m_name = std::move(name);
  m_style = styleFlags;
  m_screenBackground = screenBackground;
  m_printBackground = printBackground;
  MoveWindow(rect);
  // Set after the rectangle: Invalidate passes nothing on until this flag is true, so no repaint
  // is requested for the old rectangle.
  m_exists = true;
  return true;
}

void CGOWnd::AddObject(CGraphObject* object, bool atTail) {
  object->SetHost(this);
  if (atTail) m_objects.push_back(object);
  else m_objects.insert(m_objects.begin(), object);
  if (m_graph) m_graph->OnObjectAdded(*this, *object);
}

bool CGOWnd::HasObject(const CGraphObject* object) const {
  return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

void CGOWnd::RemoveObject(CGraphObject* object, bool deleteObject) {
  const bool deleted = deleteObject && object;
  if (deleted) delete object;
  const auto it = std::find(m_objects.begin(), m_objects.end(), object);
  if (it == m_objects.end()) return;
  // A deleted object can no longer be called, so only a kept one is told.
  if (!deleted) object->SetHost(nullptr);
  m_objects.erase(it);
}

platform::Rect CGOWnd::GetRect() const {
  std::lock_guard lock(m_rectLock);
  return m_rect;
}

void CGOWnd::MoveWindow(const platform::Rect& rect) {
  {
    std::lock_guard lock(m_rectLock);
    if (m_rect == rect) return;
    m_rect = rect;
  }
  // The lock is released by now. The mutex is not recursive, so an object calling GetRect from its
  // Layout would otherwise block its own thread.
  for (CGraphObject* object : m_objects) object->Layout(rect);
}

void CGOWnd::SetBackgrounds(platform::Color screen, platform::Color print) {
  m_screenBackground = screen;
  m_printBackground = print;
}

int CGOWnd::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  // Any other mode leaves the background alone and goes straight to the objects.
  if (mode == CGraphObject::kScreen || mode == CGraphObject::kPrinter) {
    const platform::Color background = mode == CGraphObject::kScreen ? m_screenBackground : m_printBackground;
    if (!(m_style & kTransparent)) dc.FillSolidRect(rect, background);
    // A transparent window's objects clear with its colour too (the scales'
    // outer halves), as on the screen.
    dc.SetBackgroundColor(background);
  }
  for (CGraphObject* object : m_objects) object->Draw(dc, rect, mode);
  return 0;
}

void CGOWnd::Paint(platform::DrawingContext& dc, const platform::Rect& update) {
  const platform::Rect rect = GetRect();
  if (!IsShown() || !rect.Intersects(update)) return;
  // The overlap of both rectangles: a window from x 60 to 160 and an update from 0 to 100 give 60
  // to 100.
  m_updateRect = {std::max(rect.left, update.left), std::max(rect.top, update.top),
                  std::min(rect.right, update.right), std::min(rect.bottom, update.bottom)};
  platform::SavedContext saved(dc);
  // Clipping comes before the fill, since the fill and the objects are given the whole window
  // rectangle.
  dc.IntersectClip(m_updateRect);
  dc.SetBackgroundColor(m_screenBackground);
  // Every window shares the surface's back buffer: only a transparent one
  // leaves what lies under it.
  if (!(m_style & kTransparent)) dc.FillSolidRect(rect, m_screenBackground);
  for (CGraphObject* object : m_objects) object->Paint(dc, rect);
  // Objects take a non-empty update rectangle as window painting, so a later Draw must find it
  // empty.
  m_updateRect = {};
}

void CGOWnd::SafeInvalidate(bool erase) {
  if (m_exists) Invalidate(erase);
}

void CGOWnd::Invalidate(bool) {
  if (m_graph && m_exists) m_graph->InvalidateRect(GetRect());
}

bool CGOWnd::HasDisplay() const {
  // A graph view without a display still computes its plots; only the
  // counting and the notifications need one.
  return true;
}

bool CGOWnd::IsClosing() const {
  CGraphDisplay* display = m_graph ? m_graph->GetDisplay() : nullptr;
  return display && display->IsClosing();
}

void CGOWnd::ChangeBusyCount(int delta) {
  if (CGraphDisplay* display = m_graph ? m_graph->GetDisplay() : nullptr) display->ChangeBusyCount(delta);
}

void CGOWnd::Report(SPlotReport report) {
  // Overwrites the caller's area with the rectangle as it is now, read under the lock because
  // workers report too.
  report.area = GetRect();
  if (m_graph) m_graph->PostPlotReport(std::move(report));
}
