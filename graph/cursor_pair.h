#pragma once

#include <memory>

#include "graph/cursor.h"

// Two cursors shown and moved together, their styles chosen by one pair
// style; optionally a connecting line. Cursors that are not enabled are
// neither drawn nor hit. At most one cursor is being dragged; the moves act
// on it. Windows redraw the overlay after a move (see CCursor).
class CCursorPair : public CGraphObject, public CCoordinateObject {
 public:
  CCursorPair(double xMin, double xMax, double yMin, double yMax, double x1, double y1, double x2, double y2,
              int pairStyle, platform::Color screenNormal, platform::Color screenActive,
              platform::Color printNormal, platform::Color printActive, bool ownRange);

  CCursor& First() { return *m_first; }
  CCursor& Second() { return *m_second; }
  void SetStyle(int pairStyle);
  int GetStyle() const { return m_style; }
  void SetConnector(bool on) { m_connector = on; }
  void Enable(bool first, bool second);
  bool IsEnabled(int which) const { return which == 2 ? m_secondEnabled : m_firstEnabled; }

  void SetRange(AxisSet mask, double min, double max) override;
  void SetView(AxisSet mask, double viewMin, double viewMax) override;
  bool SetRotation(int degrees) override;
  bool SetMirror(int code) override;

  bool HitTest(const platform::Rect& rect, int px, int py);
  void BeginDragAt(const platform::Rect& rect, int px, int py);
  void BeginDrag(int which);
  // The dragged cursor, or null.
  CCursor* Dragged();
  void MoveActiveBy(const platform::Rect& rect, int a, int b, bool relative);
  void StepActive(int step, bool relative);
  void DragCursorTo(int which, double x, double y);
  void MoveCursorBy(int which, const platform::Rect& rect, int a, int b, bool relative);
  // Both cursors keep their places and, with a data set, snap to its points.
  void AttachDataSet(CDataSet* set);
  // Both cursors take their places again in the present ranges.
  void PlaceAgain();

  // The last point clicked, in values of the first cursor's limits, read
  // through the cursors' own mapping (rotation, mirror, the plot's place in
  // its graph's window).
  void SetClickPoint(const platform::Rect& rect, platform::Point point, int flag);
  int TakeClickPoint(double& x, double& y);

  int Paint(platform::DrawingContext& dc, const platform::Rect& rect) override;
  int Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) override;
  void DrawConnector(platform::DrawingContext& dc, const platform::Rect& rect);

 private:
  bool Grabbable() const { return m_style >= 0 && m_style <= 8 && m_style != 6; }
  CCursor& Cursor(int which) { return which == 2 ? *m_second : *m_first; }

  std::unique_ptr<CCursor> m_first, m_second;
  int m_style = 0;
  bool m_connector = false;
  bool m_firstEnabled = false, m_secondEnabled = false;
  int m_clickFlag = 0;
  double m_clickX, m_clickY;
};
