/*
 * Owns two cursors and passes ranges, views, rotation and mirroring on to both, so that they share
 * one mapping. A press picks which cursor is dragged, and later moves and steps find that cursor
 * again through its drag state, not through a stored choice. The pair style sets both cursors'
 * styles and also decides whether the mouse can grab them and whether a connector is drawn. A
 * clicked point is kept apart from the cursors until it is taken.
 */
#include "graph/cursor_pair.h"

CCursorPair::CCursorPair(double xMin, double xMax, double yMin, double yMax, double x1, double y1, double x2,
                         double y2, int pairStyle, platform::Color screenNormal, platform::Color screenActive,
                         platform::Color printNormal, platform::Color printActive, bool ownRange)
    : CCoordinateObject(ownRange),
      m_first(std::make_unique<CCursor>(SCursorSettings{xMin, xMax, yMin, yMax, x1, y1, 4, 1,
                                                        {screenNormal, screenActive, printNormal, printActive}},
                                        ownRange)),
      m_second(std::make_unique<CCursor>(SCursorSettings{xMin, xMax, yMin, yMax, x2, y2, 4, 2,
                                                         {screenNormal, screenActive, printNormal, printActive}},
                                         ownRange)),
      m_clickX(xMin),
      m_clickY(yMin) {
  // The cursors are built with style 4 as a placeholder; their real styles can be set only once
  // both exist.
  SetStyle(pairStyle);
}

// An unknown pair style gives two small crosses, but m_style keeps the number passed in, so
// Grabbable and DrawConnector still refuse it. Pair styles 3 and 6 look the same, yet only 3 can
// be grabbed.
void CCursorPair::SetStyle(int pairStyle) {
  static constexpr int kStyles[9][2] = {{4, 4}, {5, 5}, {1, 1}, {0, 0}, {3, 3}, {2, 2}, {0, 0}, {6, 7}, {8, 9}};
  const bool known = pairStyle >= 0 && pairStyle <= 8;
  m_first->SetStyle(known ? kStyles[pairStyle][0] : 4);
  m_second->SetStyle(known ? kStyles[pairStyle][1] : 4);
  m_style = pairStyle;
}

// Clearing the drag of a cursor that is switched off keeps an old drag from resuming when it is
// enabled again.
void CCursorPair::Enable(bool first, bool second) {
  m_firstEnabled = first;
  m_secondEnabled = second;
  if (!first) m_first->ClearDragMode();
  if (!second) m_second->ClearDragMode();
}

void CCursorPair::SetRange(AxisSet mask, double min, double max) {
  // The qualified name calls the base version directly, without virtual dispatch.
  m_first->CCoordinateObject::SetRange(mask, min, max);
  m_second->CCoordinateObject::SetRange(mask, min, max);
}

void CCursorPair::SetView(AxisSet mask, double viewMin, double viewMax) {
  m_first->SetView(mask, viewMin, viewMax);
  m_second->SetView(mask, viewMin, viewMax);
}

// The pair's own setter decides whether the value is accepted. After a refusal neither cursor is
// touched, so all three keep the same rotation.
bool CCursorPair::SetRotation(int degrees) {
  if (!CGraphObject::SetRotation(degrees)) return false;
  m_first->SetRotation(degrees);
  m_second->SetRotation(degrees);
  return true;
}

bool CCursorPair::SetMirror(int code) {
  if (!CGraphObject::SetMirror(code)) return false;
  m_first->SetMirror(code);
  m_second->SetMirror(code);
  return true;
}

bool CCursorPair::HitTest(const platform::Rect& rect, int px, int py) {
  if (!Grabbable()) return false;
  return (m_firstEnabled && m_first->HitTest(rect, px, py)) || (m_secondEnabled && m_second->HitTest(rect, px, py));
}

void CCursorPair::BeginDragAt(const platform::Rect& rect, int px, int py) {
  if (!Grabbable()) return;
  // The cursor being dragged is tried first.
  CCursor& a = m_first->GetDragMode() == CCursor::kIdle && m_second->GetDragMode() != CCursor::kIdle ? *m_second
                                                                                                      : *m_first;
  CCursor& b = &a == m_first.get() ? *m_second : *m_first;
  if (a.HitTest(rect, px, py)) return a.BeginDragAt(rect, px, py);
  // The first candidate's drag ends before the other is tried, so a press that moves over to the
  // other cursor leaves one drag, and a press that misses both leaves this one idle.
  a.ClearDragMode();
  if (b.HitTest(rect, px, py)) b.BeginDragAt(rect, px, py);
}

void CCursorPair::BeginDrag(int which) {
  CCursor& cursor = Cursor(which);
  // A drag already under way keeps the direction its press chose; BeginDrag would replace it with
  // the one given by the style.
  if (cursor.GetDragMode() != CCursor::kIdle) return;
  Cursor(which == 2 ? 1 : 2).ClearDragMode();
  cursor.BeginDrag();
}

CCursor* CCursorPair::Dragged() {
  if (m_firstEnabled && m_first->GetDragMode() != CCursor::kIdle) return m_first.get();
  if (m_secondEnabled && m_second->GetDragMode() != CCursor::kIdle) return m_second.get();
  return nullptr;
}

void CCursorPair::MoveActiveBy(const platform::Rect& rect, int a, int b, bool relative) {
  if (CCursor* cursor = Dragged(); cursor && Grabbable()) cursor->MoveByPixels(rect, a, b, relative);
}

// Unlike MoveActiveBy this does not ask Grabbable, so a cursor dragged by keyboard can be stepped
// in pair style 6 too.
void CCursorPair::StepActive(int step, bool relative) {
  if (CCursor* cursor = Dragged()) cursor->StepIndex(step, relative);
}

void CCursorPair::DragCursorTo(int which, double x, double y) { Cursor(which).MoveTo(x, y); }

void CCursorPair::MoveCursorBy(int which, const platform::Rect& rect, int a, int b, bool relative) {
  Cursor(which).MoveByPixels(rect, a, b, relative);
}

void CCursorPair::AttachDataSet(CDataSet* set) {
  for (CCursor* cursor : {m_first.get(), m_second.get()}) {
    // The place is read before attaching, since an attached cursor reports the values of its data
    // point. MoveTo then looks for the point nearest to the old place.
    const double x = cursor->GetX(), y = cursor->GetY();
    cursor->AttachDataSet(set);
    cursor->MoveTo(x, y);
  }
}

void CCursorPair::PlaceAgain() {
  m_first->PlaceAgain();
  m_second->PlaceAgain();
}

void CCursorPair::SetClickPoint(const platform::Rect& rect, platform::Point point, int flag) {
  // Read as a plain click there places a cursor: turned and mirrored with the graph.
  m_clickX = m_first->ScreenToValueX(point.x, point.y, rect);
  m_clickY = m_first->ScreenToValueY(point.x, point.y, rect);
  m_clickFlag = flag;
}

// Only the flag is used up: a second call returns 0 but still gives the same x and y. Before the
// first click they are the lower bounds.
int CCursorPair::TakeClickPoint(double& x, double& y) {
  x = m_clickX;
  y = m_clickY;
  const int flag = m_clickFlag;
  m_clickFlag = 0;
  return flag;
}

int CCursorPair::Paint(platform::DrawingContext& dc, const platform::Rect& rect) {
  // On the overlay both cursors show even where they coincide.
  platform::SavedContext saved(dc);
  if (m_firstEnabled) m_first->Paint(dc, rect);
  if (m_secondEnabled) m_second->Paint(dc, rect);
  // The pen is set after both cursors have drawn, because DrawConnector uses whatever pen the
  // context holds.
  dc.SetPen({platform::PS_SOLID, 1, m_first->GetScreenActiveColor()});
  DrawConnector(dc, rect);
  return 0;
}

int CCursorPair::Draw(platform::DrawingContext& dc, const platform::Rect& rect, int mode) {
  platform::SavedContext saved(dc);
  if (m_firstEnabled) m_first->Draw(dc, rect, mode);
  if (m_secondEnabled) m_second->Draw(dc, rect, mode);
  dc.SetPen({platform::PS_SOLID, 1,
             mode == kPrinter ? m_first->GetPrintActiveColor() : m_first->GetScreenActiveColor()});
  DrawConnector(dc, rect);
  return 0;
}

void CCursorPair::DrawConnector(platform::DrawingContext& dc, const platform::Rect& rect) {
  if (!m_firstEnabled || !m_secondEnabled || !m_connector) return;
  // These pair styles use cursor styles 4, 5, 3 and 2, whose strokes cross at a point the
  // connector can join. Plain lines and harmonic cursors get none.
  if (m_style != 0 && m_style != 1 && m_style != 4 && m_style != 5) return;
  dc.Line({m_first->XToPixel(rect), m_first->YToPixel(rect)}, {m_second->XToPixel(rect), m_second->YToPixel(rect)});
}
