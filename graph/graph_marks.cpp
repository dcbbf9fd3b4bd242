/*
 * Passes marks and cursor moves on to the views of a graph and decides when they are repainted.
 * Added marks only set m_bChanged, so many can be added before ShowChanges repaints once; cursor
 * moves and ClearSegments ask for a repaint themselves.
 */
#include "graph/graph_marks.h"

#include <utility>

#include "graph/cursor_pair.h"
#include "graph/go_cursor_wnd.h"
#include "graph/graph_settings_applier.h"
#include "graph/graph_view.h"
#include "graph/markers.h"
#include "graph/segments.h"

void CGraphMarks::MoveCursor(int cursor, double x, double y, int mode) {
  if (cursor != 1 && cursor != 2) return;
  for (int v = 0; v < kGraphViews; ++v) {
    // A view without a plot area is skipped.
    if (!m_view.PlotArea(v).Exists()) continue;
    CCursorPair& pair = m_plots[static_cast<size_t>(v)]->GetCursorPair();
    pair.DragCursorTo(cursor, x, y);
    if (mode == 1)
      pair.BeginDrag(cursor);
    else if (mode != 0)
      (cursor == 1 ? pair.First() : pair.Second()).ClearDragMode();
  }
  m_view.InvalidateOverlay();
}

void CGraphMarks::ShowPlayCursor(double x, double y, uint32_t viewMask) {
  const SSPGraphSettings* pSettings = m_settings.GetSettings();
  if (!pSettings) return;
  const SAxisRange& yRange = pSettings->m_axes[kAxisY].range;
  // The middle of the y range: -2 to 6 gives 6 - 4 = 2.
  if (!pSettings->m_bPlayCursorAtY) y = yRange.dMax - (yRange.dMax - yRange.dMin) * 0.5;
  for (int v = 0; v < kGraphViews; ++v)
    if ((viewMask >> v & 1) && m_view.PlotArea(v).Exists()) m_plots[static_cast<size_t>(v)]->ShowPlayCursor(x, y);
}

void CGraphMarks::HidePlayCursor() {
  // Every entry is used without a test for its plot area, so none of the pointers may be null.
  for (CGOCursorWnd* plot : m_plots)
    if (plot->GetPlayCursor().IsVisible()) plot->HidePlayCursor();
}

void CGraphMarks::AddSegment(const SSegmentInfo& info, uint32_t viewMask) {
  for (int v = 0; v < kGraphViews; ++v)
    if (viewMask >> v & 1) m_view.Segments(v).Add(info);
  m_bChanged = true;
}

void CGraphMarks::ClearSegments() {
  for (int v = 0; v < kGraphViews; ++v) m_view.Segments(v).RemoveAll();
  // m_bChanged stays as it was, so marks added before are still reported by HasChanges.
  m_view.InvalidateRect(m_view.GetClientRect());
}

void CGraphMarks::AddMarker(const SMarkerInfo& info, uint32_t viewMask) {
  for (int v = 0; v < kGraphViews; ++v)
    if (viewMask >> v & 1) m_view.Markers(v).Add(info);
  m_bChanged = true;
}

void CGraphMarks::ClearMarkers() {
  for (int v = 0; v < kGraphViews; ++v) m_view.Markers(v).RemoveAll();
  m_bChanged = true;
}

void CGraphMarks::ShowChanges() {
  // The flag is read and cleared in one step, so a second call without new marks does nothing.
  if (!std::exchange(m_bChanged, false)) return;
  m_view.InvalidateRect(m_view.GetClientRect());
}
