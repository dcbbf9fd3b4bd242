#pragma once

#include <array>
#include <cstdint>

#include "graph/graph_layout.h"

class CGOCursorWnd;
class CGraphSettingsApplier;
class CGraphView;
struct SMarkerInfo;
struct SSegmentInfo;

// What a macro marks in a graph's views: the measuring cursors it places,
// the play cursor, interval marks and point marks. View masks have bit 0
// for view 1. In the graph's thread.
class CGraphMarks {
 public:
  CGraphMarks(CGraphView& view, const std::array<CGOCursorWnd*, kGraphViews>& plots,
              const CGraphSettingsApplier& settings)
      : m_view(view), m_plots(plots), m_settings(settings) {}

  // Cursor 1 or 2 of every view to (x, y); mode 1 leaves it in hand, 0
  // changes nothing else, others let it go.
  void MoveCursor(int cursor, double x, double y, int mode);
  // The play cursor in the views of the mask, at y or, unless the settings
  // say otherwise, in the middle of the full y range.
  void ShowPlayCursor(double x, double y, uint32_t viewMask);
  void HidePlayCursor();
  // Interval marks and point marks in the views of the mask, drawn when the
  // views next paint; clearing the interval marks repaints the graph.
  void AddSegment(const SSegmentInfo& info, uint32_t viewMask);
  void ClearSegments();
  void AddMarker(const SMarkerInfo& info, uint32_t viewMask);
  void ClearMarkers();
  // Marks were added or cleared since they were last shown.
  bool HasChanges() const { return m_bChanged; }
  // Repaints the graph for those changes: one repaint may show many marks.
  void ShowChanges();

 private:
  CGraphView& m_view;
  std::array<CGOCursorWnd*, kGraphViews> m_plots;
  const CGraphSettingsApplier& m_settings;
  bool m_bChanged = false;  // marks added or cleared that the screen may not show
};
