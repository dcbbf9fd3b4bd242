/*
 * Turns mouse and key events over a plot view into movements of its cursor pair, its meta segments
 * and the overview rectangle. A handler changes these objects, collects what happened as news,
 * redraws the cursors and then calls Deliver, which passes the news to the owner last, when the
 * view's own state is settled. Ranges, rotation and mirroring are handed on to the objects, so
 * that they map values to pixels as the view does. The segments are owned here but also listed in
 * the area, so both lists must be changed together.
 */
#include "graph/go_cursor_wnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "graph/decimal_places.h"
#include "graph/go_wnd.h"
#include "graph/graph_view.h"
#include "graph/plot_view_keys.h"
#include "platform/draw/virtual_keys.h"

namespace {

using platform::Point;
using platform::Rect;

// Right and bottom edges are outside: in a rectangle from 0 to 100, x = 99 is in and x = 100 is
// not.
bool Contains(const Rect& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// An empty side is ignored, so a sum may start from an empty rectangle without pulling the origin
// into it.
Rect Union(const Rect& a, const Rect& b) {
  if (a.IsEmpty()) return b;
  if (b.IsEmpty()) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Rect Inflate(const Rect& r, int d) { return {r.left - d, r.top - d, r.right + d, r.bottom + d}; }

// The format must take precision, value and unit in this order: "%.*f%ls" with 2, 3.14159 and "s"
// gives "3.14s".
std::wstring Format(const wchar_t* format, int decimals, double value, const std::wstring& unit) {
  wchar_t buffer[128];
  std::swprintf(buffer, 128, format, decimals, value, unit.c_str());
  return buffer;
}

// Every backslash followed by n becomes a line break.
std::wstring WithLineBreaks(std::wstring text) {
  for (size_t at = text.find(L"\\n"); at != std::wstring::npos; at = text.find(L"\\n", at + 1)) text.replace(at, 2, L"\n");
  return text;
}

}  // namespace

CGOCursorWnd::CGOCursorWnd(CGOWnd& area, int index, bool ownRange, bool clickMovesCursors, IPlotViewOwner* owner)
    : CCoordinateObject(ownRange),
      m_area(area),
      m_index(index),
      m_owner(owner),
      m_pair(std::make_unique<CCursorPair>(0, 1, 0, 1, 0.1, 0.1, 0.3, 0.1, 0, platform::Rgb(255, 0, 0),
                                           platform::Rgb(128, 0, 0), 0, 0, true)),
      m_clickMovesCursors(clickMovesCursors) {
  SCursorSettings play;
  play.colors = {platform::Rgb(0, 128, 0), platform::Rgb(0, 128, 0), 0, 0};
  m_play = std::make_unique<CCursor>(play, true);
  m_play->SetVisible(false);
  // The base versions are named because this class's own SetRange and SetView pass the values to
  // m_overview, which is still null here. The range also has to be set before the overview reads
  // its limits below.
  CCoordinateObject::SetRange(AxisBit(kAxisX) | AxisBit(kAxisY), 0, 100);
  CCoordinateObject::SetView(AxisBit(kAxisX) | AxisBit(kAxisY), 0, 100);
  SMetaSegmentInfo overview;
  overview.name = kOverviewName;
  overview.left = GetXMin();
  overview.right = GetXMax();
  overview.top = GetYMax();
  overview.bottom = GetYMin();
  overview.interactionMode = 2;
  overview.lineWidth = 2;
  overview.lineColor = overview.textColor = platform::Rgb(255, 0, 0);
  overview.selected = true;
  overview.views = 0x7FFFFFFF;
  overview.text = L"View";
  overview.font = platform::Font{100, L"Arial"};
  m_overview = std::make_unique<CMetaSegment>(GetXMin(), GetXMax(), GetYMin(), GetYMax(), overview,
                                              Rect{0, 0, 100, 100}, 0, 0);
  m_overview->SetRangeMode(RangeMode::kOverview);
  m_overview->SetVisible(false);
}

// The area lists the segments by plain pointer, so they leave it before m_segments destroys them.
CGOCursorWnd::~CGOCursorWnd() {
  for (auto& segment : m_segments) m_area.RemoveObject(segment.get(), false);
}

// Empty while the area does not exist, so callers that divide by its size must guard against zero.
Rect CGOCursorWnd::GetClientRect() const { return m_area.Exists() ? m_area.GetRect() : Rect{}; }

// The list is swapped out first: an owner that causes further news while it is being told adds to
// a new list, not to the one being walked. Without an owner the news is dropped.
void CGOCursorWnd::Deliver() {
  std::vector<News> news;
  news.swap(m_news);
  if (!m_owner) return;
  // One event changes the pair once for the graph: its state goes out once,
  // so that a click point is not taken by an earlier report of the same event.
  bool cursorsTold = false;
  for (const News& n : news) {
    switch (n.kind) {
      case News::kPressed: m_owner->OnViewPressed(m_index); break;
      case News::kCursors:
        if (!cursorsTold) m_owner->OnViewCursorsChanged(m_index);
        cursorsTold = true;
        break;
      case News::kKey: m_owner->OnViewKey(m_index, n.key); break;
      case News::kSegment: m_owner->OnMetaSegmentNews(m_index, n.segmentNews, n.segment); break;
    }
  }
}

// --- Mouse -----------------------------------------------------------------

void CGOCursorWnd::OnLeftDown(Point at, uint32_t keyFlags) {
  const Rect rect = GetClientRect();
  // Both points start at the press, so the first drag step is measured from here.
  m_previous = m_current = at;
  CCursorPair& pair = *m_pair;
  bool onSegment = false;
  // The cursors come before the segments: where both lie under the pointer, the cursor is taken.
  if (pair.HitTest(rect, at.x, at.y)) {
    pair.BeginDragAt(rect, at.x, at.y);
    Post({News::kCursors});
  } else {
    // A cursor may still be held from an earlier press or the keyboard; a press elsewhere lets go
    // of it.
    if (pair.Dragged()) {
      pair.First().ClearDragMode();
      pair.Second().ClearDragMode();
      Post({News::kCursors});
    }
    // A drag from anywhere but a segment moves no segment.
    m_segmentKeys = false;
    onSegment = UpdateSegmentCursor(at, keyFlags);
    if (onSegment) {
      PressOnSegment(at, keyFlags);
    } else {
      PostSegment(MetaSegmentNews::kDeselectAll, nullptr);
      // Control gives 1, Shift 2 and both together 3; with neither, the press may move the cursors
      // instead.
      const int click = (keyFlags & platform::MK_CONTROL ? 1 : 0) | (keyFlags & platform::MK_SHIFT ? 2 : 0);
      if (click) {
        pair.SetClickPoint(rect, at, click);
        Post({News::kCursors});
      } else if (m_clickMovesCursors && (pair.IsEnabled(1) || pair.IsEnabled(2))) {
        // Both enabled cursors jump to the point, but only one goes on being dragged, the second
        // if it is enabled. The press leaves a region between them once the pointer moves. No
        // cursor news is posted yet; a drag step does that, or the release after a mere click.
        if (pair.IsEnabled(1)) pair.MoveCursorBy(1, rect, at.x, at.y, false);
        if (pair.IsEnabled(2)) pair.MoveCursorBy(2, rect, at.x, at.y, false);
        pair.BeginDrag(pair.IsEnabled(2) ? 2 : 1);
        m_clickDrag = true;
      }
    }
  }
  if (pair.Dragged())
    ShowCursorValue(at, true);
  else if (onSegment)
    HideToolTip(false);
  // Queued after the cursor news, so the owner knows the new cursor state when it hears of the
  // press.
  Post({News::kPressed});
  RedrawCursors();
  Deliver();
}

void CGOCursorWnd::OnLeftUp(Point, uint32_t) {
  m_pair->First().EndDrag();
  m_pair->Second().EndDrag();
  if (m_segmentDragged) {
    // Each selected segment that was modified is reported once, and the end of the drag follows
    // after all of them.
    for (auto& segment : m_segments)
      if (segment->IsSelected() && segment->GetInfo().modified) PostSegment(MetaSegmentNews::kMoved, segment.get());
    PostSegment(MetaSegmentNews::kDragEnded, nullptr);
    m_segmentDragged = false;
  } else if (m_overSegment) {
    // A press on a segment without a drag: the release has nothing to report.
    m_overSegment = false;
  } else if (m_clickDrag) {
    m_clickDrag = false;
    Post({News::kCursors});
  }
  HideToolTip(true);
  RedrawCursors();
  Deliver();
}

void CGOCursorWnd::OnMouseMove(Point at, uint32_t keyFlags) {
  // Repeated moves to one place cost nothing unless the mapping changed.
  if (at.x == m_lastMove.x && at.y == m_lastMove.y && !TestAndClearChanged(true)) return;
  m_lastMove = at;
  // The old point is kept because segments and the overview move by the difference, while cursors
  // go to the point itself.
  m_previous = m_current;
  m_current = at;
  const Rect rect = GetClientRect();
  CCursorPair& pair = *m_pair;
  if (keyFlags & platform::MK_LBUTTON) {
    if (m_clickDrag) {
      if (keyFlags & platform::MK_SHIFT) {
        // With Shift the cursor nearer to the pointer follows: at 40 and 90 with the pointer at
        // 70, the distances are 30 and 20, so the second moves. Equal distances choose the first.
        const int d1 = std::abs(pair.First().GetPixelX(rect) - at.x);
        const int d2 = std::abs(pair.Second().GetPixelX(rect) - at.x);
        pair.MoveCursorBy(d2 < d1 ? 2 : 1, rect, at.x, at.y, false);
      } else {
        pair.MoveCursorBy(pair.IsEnabled(2) ? 2 : 1, rect, at.x, at.y, false);
        if (m_showValueTips) ShowCursorValue(at, true);
      }
      Post({News::kCursors});
    } else if (pair.Dragged()) {
      // Held to the last pixel inside, right - 1 and bottom - 1, so a cursor cannot be dragged out
      // of view.
      const Point inside{std::clamp(at.x, rect.left, rect.right - 1), std::clamp(at.y, rect.top, rect.bottom - 1)};
      pair.MoveActiveBy(rect, inside.x, inside.y, false);
      if (m_showValueTips) ShowCursorValue(inside, true);
      Post({News::kCursors});
    } else if (m_segmentKeys) {
      // Segment edges may lie on the border, hence right and bottom without the - 1. Storing the
      // limited point keeps the next difference correct: with right = 200, a move from 190 to 250
      // counts 10, and coming back to 195 counts -5.
      m_current = {std::clamp(at.x, rect.left, rect.right), std::clamp(at.y, rect.top, rect.bottom)};
      m_segmentDragged = true;
      // Gathers the areas before and after the move, so that the old place is repainted along with
      // the new one.
      Rect dirty;
      for (auto& segment : m_segments)
        if (segment->IsSelected()) dirty = Union(dirty, segment->UpdateArea());
      MoveSelectedSegments(m_current.x - m_previous.x, m_current.y - m_previous.y, rect, m_hit);
      for (auto& segment : m_segments)
        if (segment->IsSelected()) dirty = Union(dirty, segment->UpdateArea());
      if (CGraphView* graph = m_area.GetGraph(); graph && !dirty.IsEmpty()) graph->InvalidateRect(dirty);
    } else if (InOverview()) {
      DragOverview(keyFlags);
    }
  } else {
    if (pair.HitTest(rect, at.x, at.y)) {
      if (m_showValueTips) ShowCursorValue(at, false);
      m_pointer = MousePointer::kNone;
    } else if (UpdateSegmentCursor(at, keyFlags)) {
      ShowSegmentToolTip(at);
    } else {
      m_pointer = MousePointer::kNone;
      HideToolTip(false);
    }
    // Outside the view the tip is destroyed, not merely hidden; the next one is created afresh.
    if (!Contains(rect, at)) HideToolTip(true);
  }
  RedrawCursors();
  Deliver();
}

void CGOCursorWnd::OnDoubleClick(Point at, uint32_t) {
  // While a cursor is held, the double click belongs to it and no segment gets a command.
  if (m_pair->First().GetDragMode() || m_pair->Second().GetDragMode()) return;
  const Rect rect = GetClientRect();
  for (auto& segment : m_segments) {
    if (segment->HitTestMovable(rect, at)) {
      PostSegment(MetaSegmentNews::kCommand, segment.get());
      break;
    }
  }
  Deliver();
}

// --- Keys ------------------------------------------------------------------

void CGOCursorWnd::OnKeyDown(const platform::KeyEvent& event) {
  if (event.virtualKey == platform::VK_CONTROL && !m_segmentDragged) OnCtrlKeyState(true);
  const bool handled = DoKey(event.virtualKey, (event.keyFlags & platform::MK_SHIFT) != 0);
  // Select modes 1 and 2 pass on every key, even one that DoKey has used. The two middle values
  // only fill the record; Deliver reads just the event for a key.
  if (!handled || m_selectMode == 1 || m_selectMode == 2) Post({News::kKey, MetaSegmentNews::kMoved, nullptr, event});
  // A key can move the cursor away from a resting pointer. The value is then shown only if the
  // pointer still touches the pair.
  if (m_pair->Dragged()) {
    if (m_pair->HitTest(GetClientRect(), m_current.x, m_current.y))
      ShowCursorValue(m_current, true);
    else
      HideToolTip(false);
  }
  RedrawCursors();
  Deliver();
}

bool CGOCursorWnd::DoKey(int virtualKey, bool shift) {
  const SPlotKeyAction action = PlotKeyAction(virtualKey, shift);
  const Rect rect = GetClientRect();
  CCursorPair& pair = *m_pair;
  CCursor* dragged = pair.Dragged();
  // True at 90 and 270 degrees, where the data runs vertically on the screen.
  const bool across = m_rotation % 180 != 0;
  switch (action.kind) {
    case SPlotKeyAction::kPassOn:
      return false;
    case SPlotKeyAction::kNextView:
    case SPlotKeyAction::kPreviousView:
      if (m_owner) m_owner->OnViewTab(m_index, action.kind == SPlotKeyAction::kPreviousView);
      return true;
    case SPlotKeyAction::kPreviousDataSet:
    case SPlotKeyAction::kNextDataSet: {
      // The cursors keep their values on the other data set.
      const double x1 = pair.First().GetX(), y1 = pair.First().GetY();
      const double x2 = pair.Second().GetX(), y2 = pair.Second().GetY();
      if (m_owner) m_owner->SelectDataSet(m_index, action.kind == SPlotKeyAction::kNextDataSet);
      // The values were read before the owner switched the data set, which may move the cursors;
      // here they are put back.
      pair.DragCursorTo(1, x1, y1);
      pair.DragCursorTo(2, x2, y2);
      Post({News::kCursors});
      return true;
    }
    case SPlotKeyAction::kSwitchCursor: {
      const bool e1 = pair.IsEnabled(1), e2 = pair.IsEnabled(2);
      if (!e1 && !e2) return true;
      CCursor* next = &pair.First();
      // With both enabled the hold alternates: none or the second leads to the first, the first
      // leads to the second.
      if (e1 && e2) {
        if (dragged) dragged->ClearDragMode();
        next = dragged == &pair.First() ? &pair.Second() : &pair.First();
      } else if (e2) {
        next = &pair.Second();
      }
      // Starts at the cursor's own pixel, not at the pointer, so that taking hold of it does not
      // move it.
      next->BeginDragAt(rect, next->GetPixelX(rect), next->GetPixelY(rect));
      Post({News::kCursors});
      return true;
    }
    default:
      break;
  }
  // The actions below need a held cursor. Without one the key still counts as handled and is not
  // passed on.
  if (!dragged) return true;
  switch (action.kind) {
    // A free cursor moves by the given steps on the screen. One bound to a data set steps along
    // its data, and only with the keys of the direction in which the data runs; the other
    // direction is swallowed without news.
    case SPlotKeyAction::kStepHorizontal:
      if (!dragged->GetDataSet())
        pair.MoveActiveBy(rect, action.steps, 0, true);
      else if (!across)
        pair.StepActive(action.steps, true);
      else
        return true;
      break;
    case SPlotKeyAction::kStepVertical:
      if (!dragged->GetDataSet())
        pair.MoveActiveBy(rect, 0, action.steps, true);
      else if (across)
        pair.StepActive(-action.steps, true);
      else
        return true;
      break;
    case SPlotKeyAction::kToLeftEdge:
    case SPlotKeyAction::kToRightEdge:
      // Here the arguments are a point, not a distance, as the final false says: the edge pixel
      // and the cursor's present height.
      pair.MoveActiveBy(rect, action.kind == SPlotKeyAction::kToLeftEdge ? rect.left : rect.right - 1,
                        dragged->YToPixel(rect), false);
      break;
    case SPlotKeyAction::kMirrorCursor: {
      if (!pair.IsEnabled(1) || !pair.IsEnabled(2)) return true;
      const int other = dragged == &pair.First() ? 2 : 1;
      CCursor& o = other == 2 ? pair.Second() : pair.First();
      // Reflects the other cursor about the held one: held at 10 and other at 4 gives 2 * 10 - 4 =
      // 16. Its height stays.
      pair.DragCursorTo(other, 2 * dragged->GetX() - o.GetX(), o.GetY());
      break;
    }
    default:
      return true;
  }
  Post({News::kCursors});
  return true;
}

void CGOCursorWnd::OnCtrlKeyState(bool down) {
  // The pointer shape over a segment depends on the keys held, so it is worked out again without a
  // mouse move. Over a cursor nothing changes, as the cursor has precedence.
  const uint32_t flags = down ? static_cast<uint32_t>(platform::MK_CONTROL) : 0u;
  if (!m_pair->HitTest(GetClientRect(), m_current.x, m_current.y)) UpdateSegmentCursor(m_current, flags);
}

// --- Tips ------------------------------------------------------------------

std::wstring CGOCursorWnd::CursorValueText(CCursor& cursor) {
  const Rect rect = GetClientRect();
  // At least 1, as both are divisors and the view may have no size.
  const int width = std::max(1, rect.Width()), height = std::max(1, rect.Height());
  // The value one pixel stands for decides the decimals, so the text is about as fine as the
  // cursor can be placed; two are shown at least.
  const int xDecimals = std::max(2, GetDecimalPlaces((cursor.GetXMax() - cursor.GetXMin()) / width));
  const int yDecimals = std::max(2, GetDecimalPlaces((cursor.GetYMax() - cursor.GetYMin()) / height));
  // On a logarithmic axis the cursor holds the exponent: a position of 2 is shown as 100.
  const double x = m_logX ? std::pow(10.0, cursor.GetX()) : cursor.GetX();
  const double y = cursor.GetY();
  std::wstring text;
  // Style 2 shows only y, style 3 only x, and style 6 neither, though the data set's name is still
  // added below.
  switch (m_pair->GetStyle()) {
    case 2: text = Format(L"%.*f%ls", yDecimals, y, cursor.GetYUnit()); break;
    case 3: text = Format(L"%.*f%ls", xDecimals, x, cursor.GetXUnit()); break;
    case 6: break;
    default:
      text = Format(L"%.*f%ls", xDecimals, x, cursor.GetXUnit()) + L" / " +
             Format(L"%.*f%ls", yDecimals, y, cursor.GetYUnit());
      break;
  }
  if (const CDataSet* set = cursor.GetDataSet()) text += L" on " + set->GetName();
  return text;
}

void CGOCursorWnd::ShowCursorValue(Point at, bool activeOnly) {
  const Rect rect = GetClientRect();
  CCursorPair& pair = *m_pair;
  CCursor* cursor = nullptr;
  // The held cursor is taken without asking whether the pointer touches it; during a drag the two
  // may be apart.
  if (activeOnly) {
    cursor = pair.First().GetDragMode() ? &pair.First() : &pair.Second();
  } else {
    // Where both cursors lie under the pointer, the first is preferred if it is held, else the
    // second. A disabled one is passed over, and with no hit the tip stays as it is.
    const bool firstFirst = pair.First().GetDragMode() != 0;
    for (int which : {firstFirst ? 1 : 2, firstFirst ? 2 : 1}) {
      CCursor& c = which == 1 ? pair.First() : pair.Second();
      if (pair.IsEnabled(which) && c.HitTest(rect, at.x, at.y)) {
        cursor = &c;
        break;
      }
    }
  }
  if (cursor) ShowTipText(CursorValueText(*cursor), at, false, nullptr);
}

void CGOCursorWnd::ShowTipText(const std::wstring& text, Point at, bool wrapWhenNarrow, const platform::Font* font) {
  if (!m_tip) return;
  // The font counts only when the tip is created; one that exists keeps its font until it is
  // destroyed.
  if (!m_tip->Exists()) m_tip->Create(font);
  // Wrapping goes off before the size is taken, so the width measured is that of the unwrapped
  // text. At x = 700 with a width of 300, 700 + 300 + 20 passes a right edge of 1000 and wrapping
  // is turned on.
  m_tip->SetWordWrap(false, false);
  if (text != m_tip->GetText()) m_tip->SetText(text);
  if (wrapWhenNarrow && at.x + m_tip->CalcSize().cx + 20 > GetClientRect().right) m_tip->SetWordWrap(true, true);
  m_tip->ShowNear(at);
}

void CGOCursorWnd::HideToolTip(bool destroy) {
  if (!m_tip || !m_tip->Exists()) return;
  // Asked before the tip goes. The owner is told to repaint only if something was visible.
  const bool wasShown = m_tip->IsShown();
  if (destroy)
    m_tip->Destroy();
  else
    m_tip->Hide();
  if (wasShown && m_owner) m_owner->InvalidateViewCompanions(m_index);
}

void CGOCursorWnd::ShowSegmentToolTip(Point at) {
  // Repeated calls at one point do nothing, so the tip is not rebuilt while the pointer rests.
  if (at.x == m_lastTipPoint.x && at.y == m_lastTipPoint.y) return;
  m_lastTipPoint = at;
  const Rect rect = GetClientRect();
  for (auto& segment : m_segments) {
    if (!segment->HitTest(rect, at, true)) continue;
    const std::wstring text = WithLineBreaks(segment->GetToolTipText(at));
    // The first segment hit decides. If it has no text, the tip of an earlier segment is removed
    // and segments further back are not asked.
    if (text.empty()) {
      if (m_tip && m_tip->Exists()) m_tip->Destroy();
    } else {
      ShowTipText(text, at, true, &m_tipFont);
    }
    return;
  }
}

// --- Meta segments ---------------------------------------------------------

bool CGOCursorWnd::UpdateSegmentCursor(Point at, uint32_t keyFlags) {
  const Rect rect = GetClientRect();
  CMetaSegment* hitSegment = nullptr;
  int hit = 0;
  // In the overview only the overview rectangle can be hit; otherwise the first segment in list
  // order wins.
  if (InOverview()) {
    hit = m_overview->HitTestMovable(rect, at);
    hitSegment = m_overview.get();
  } else {
    for (auto& segment : m_segments)
      if ((hit = segment->HitTestMovable(rect, at)) != 0) {
        hitSegment = segment.get();
        break;
      }
  }
  m_overSegment = hit != 0;
  // On a miss m_hit and the pointer shape keep their values; the caller resets the pointer if it
  // wants to.
  if (!hit) return false;
  m_hit = hit;
  m_pointer = hitSegment->GetMousePointer(hit, keyFlags);
  return true;
}

void CGOCursorWnd::PressOnSegment(Point at, uint32_t keyFlags) {
  const Rect rect = GetClientRect();
  for (auto& segment : m_segments) {
    if (!segment->HitTestMovable(rect, at)) continue;
    const uint32_t required = segment->GetInfo().requiredKeys;
    // All required keys must be down, others may be; with none required the press always allows a
    // drag.
    m_segmentKeys = (keyFlags & required) == required;
    const bool shift = keyFlags & platform::MK_SHIFT, ctrl = keyFlags & platform::MK_CONTROL;
    // Nothing is selected here, only asked of the owner. An unselected segment is selected, alone
    // or, with Shift, in addition. On a selected one Shift takes it out, Control changes nothing,
    // and a plain press leaves it as the only one.
    if (!segment->IsSelected()) {
      if (!shift) PostSegment(MetaSegmentNews::kDeselectOthers, segment.get());
      PostSegment(MetaSegmentNews::kSelect, segment.get());
    } else if (shift) {
      PostSegment(MetaSegmentNews::kDeselect, segment.get());
    } else if (!ctrl) {
      PostSegment(MetaSegmentNews::kDeselectOthers, segment.get());
    }
    break;
  }
}

void CGOCursorWnd::AddMetaSegment(const SMetaSegmentInfo& info, bool update) {
  const Rect rect = GetClientRect();
  if (update) {
    if (CMetaSegment* segment = FindMetaSegment(info.name)) {
      // Taken before the new settings, because the segment may shrink or move and its old area
      // needs repainting too.
      const Rect before = segment->UpdateArea();
      segment->ApplyInfo(info, rect);
      segment->Layout(rect);
      if (CGraphView* graph = m_area.GetGraph()) graph->InvalidateRect(Union(before, segment->UpdateArea()));
      return;
    }
  }
  // Also reached on an update when no segment has that name. A plain add does not look for the
  // name; later searches then find the first of equals.
  auto segment = std::make_unique<CMetaSegment>(GetXMin(), GetXMax(), GetYMin(), GetYMax(), info, rect, m_rotation,
                                                m_mirror);
  segment->SetRangeMode(GetRangeMode());
  if (InOverview()) segment->SetVisible(false);
  // Adding comes before TakeRanges, which has to replace the zoom the area has just handed over.
  m_area.AddObject(segment.get(), true);
  TakeRanges(*segment);
  if (CGraphView* graph = m_area.GetGraph()) graph->InvalidateRect(segment->UpdateArea());
  // Last, since the pointer is given up here. The segment itself does not move in memory, so the
  // area's pointer stays valid.
  m_segments.push_back(std::move(segment));
}

void CGOCursorWnd::TakeRanges(CMetaSegment& segment) {
  // The area hands its objects the graph's zoom; a segment maps as the view does.
  for (AxisIndex axis : {kAxisX, kAxisY}) {
    const CSPView& range = axis == kAxisX ? X() : Y();
    // The visible part goes in first and the full range second.
    segment.SetRangeAndView(AxisBit(axis), range.GetMin(), range.GetMax(), range.RangeMin(), range.RangeMax());
  }
  segment.Layout(GetClientRect());
}

CMetaSegment* CGOCursorWnd::FindMetaSegment(const std::wstring& name) {
  for (auto& segment : m_segments)
    if (segment->GetName() == name) return segment.get();
  return nullptr;
}

// Moves a segment to the same end of both lists, so that their order agrees. Searches start at the
// front, so the tail is hit last and the front first.
void CGOCursorWnd::MoveToTail(CMetaSegment* segment, bool tail) {
  auto it = std::find_if(m_segments.begin(), m_segments.end(), [&](const auto& s) { return s.get() == segment; });
  if (it == m_segments.end()) return;
  // Takes ownership out before the erase, which would otherwise destroy the segment.
  std::unique_ptr<CMetaSegment> owned = std::move(*it);
  m_segments.erase(it);
  m_segments.insert(tail ? m_segments.end() : m_segments.begin(), std::move(owned));
  m_area.RemoveObject(segment, false);
  m_area.AddObject(segment, tail);
  // Adding it to the area again has overwritten its ranges.
  TakeRanges(*segment);
  if (CGraphView* graph = m_area.GetGraph(); graph && !segment->GetPixelRect().IsEmpty())
    graph->InvalidateRect(Inflate(segment->GetPixelRect(), 1));
}

void CGOCursorWnd::SelectMetaSegment(const std::wstring& name) {
  CMetaSegment* segment = FindMetaSegment(name);
  // A segment already selected keeps its place in the order.
  if (!segment || segment->IsSelected()) return;
  segment->SetSelected(true);
  MoveToTail(segment, true);
}

void CGOCursorWnd::DeselectMetaSegment(const std::wstring& name) {
  CMetaSegment* segment = FindMetaSegment(name);
  if (!segment || !segment->IsSelected()) return;
  segment->SetSelected(false);
  MoveToTail(segment, false);
}

void CGOCursorWnd::RemoveMetaSegment(const std::wstring& name) {
  auto it = std::find_if(m_segments.begin(), m_segments.end(), [&](const auto& s) { return s->GetName() == name; });
  if (it == m_segments.end()) return;
  // The area lets go and the rectangle is read while the segment still exists; the erase below
  // destroys it.
  m_area.RemoveObject(it->get(), false);
  if (CGraphView* graph = m_area.GetGraph()) graph->InvalidateRect(Inflate((*it)->GetPixelRect(), 1));
  m_segments.erase(it);
}

// Searching for the front segment's name finds the front segment itself, so each pass removes one
// and the loop ends.
void CGOCursorWnd::RemoveAllMetaSegments() {
  while (!m_segments.empty()) RemoveMetaSegment(m_segments.front()->GetName());
}

void CGOCursorWnd::SetSegmentBounds(const std::wstring& name, double left, double right, double top, double bottom) {
  CMetaSegment* segment = FindMetaSegment(name);
  if (!m_area.Exists() || !segment) return;
  const Rect before = segment->GetPixelRect();
  segment->SetBounds(left, right, top, bottom);
  // The pixel rectangle follows from the new bounds, so it is worked out after them and before the
  // area to repaint is asked for.
  segment->CalcPixelRect(GetClientRect());
  segment->Layout(GetClientRect());
  if (CGraphView* graph = m_area.GetGraph())
    graph->InvalidateRect(Union(Inflate(before, 2), segment->UpdateArea()));
}

bool CGOCursorWnd::MoveSelectedSegments(int dx, int dy, const Rect& bounds, int hit) {
  std::vector<CMetaSegment*> editable;
  // Their pixel rectangles follow the present ranges before they move.
  for (auto& segment : m_segments)
    if (segment->IsEditable()) {
      segment->CalcPixelRect(GetClientRect());
      editable.push_back(segment.get());
    }
  if (editable.empty()) return false;
  // Returns the rectangle that beats the others under the given comparison; it needs a non-empty
  // list, which the return above ensures.
  const auto pick = [&](auto better) {
    CMetaSegment* best = editable.front();
    for (CMetaSegment* s : editable)
      if (better(s->GetPixelRect(), best->GetPixelRect())) best = s;
    return best->GetPixelRect();
  };
  using H = CMetaSegment::Hit;
  // A hit value outside this list moves by the full distance, without the limits below.
  const bool known = hit == H::kInside || hit == H::kLeft || hit == H::kRight || hit == H::kTop ||
                     hit == H::kBottom || hit == (H::kLeft | H::kTop) || hit == (H::kRight | H::kTop) ||
                     hit == (H::kLeft | H::kBottom) || hit == (H::kRight | H::kBottom);
  if (known) {
    const auto smallestLeft = [](const Rect& a, const Rect& b) { return a.left < b.left; };
    const auto largestRight = [](const Rect& a, const Rect& b) { return a.right > b.right; };
    const auto smallestTop = [](const Rect& a, const Rect& b) { return a.top < b.top; };
    const auto largestBottom = [](const Rect& a, const Rect& b) { return a.bottom > b.bottom; };
    const auto narrowest = [](const Rect& a, const Rect& b) { return a.Width() < b.Width(); };
    const auto lowest = [](const Rect& a, const Rect& b) { return a.Height() < b.Height(); };
    // The whole group stops when its outermost member reaches the border: with bounds.left = 0 and
    // the leftmost segment at 15, dx = -20 becomes -15. All get the same distance, so their
    // spacing stays.
    if (hit == H::kInside) {
      if (dx <= 0) dx = std::max(dx, bounds.left - pick(smallestLeft).left);
      else dx = std::min(dx, bounds.right - pick(largestRight).right);
      if (dy <= 0) dy = std::max(dy, bounds.top - pick(smallestTop).top);
      else dy = std::min(dy, bounds.bottom - pick(largestBottom).bottom);
    }
    // Outwards the border limits the edge; inwards the narrowest segment keeps 10 pixels. With a
    // width of 25, dx = 30 becomes 15; with a width of 8 it becomes 0 and never turns negative.
    if (hit & H::kLeft) {
      if (dx <= 0) dx = std::max(dx, bounds.left - pick(smallestLeft).left);
      else dx = std::min(dx, std::max(0, pick(narrowest).Width() - 10));
    }
    // The same with signs turned: at a width of 25, dx = -30 becomes -15.
    if (hit & H::kRight) {
      if (dx >= 0) dx = std::min(dx, bounds.right - pick(largestRight).right);
      else dx = std::max(dx, -std::max(0, pick(narrowest).Width() - 10));
    }
    if (hit & H::kTop) {
      if (dy <= 0) dy = std::max(dy, bounds.top - pick(smallestTop).top);
      else dy = std::min(dy, std::max(0, pick(lowest).Height() - 10));
    }
    if (hit & H::kBottom) {
      if (dy >= 0) dy = std::min(dy, bounds.bottom - pick(largestBottom).bottom);
      else dy = std::max(dy, -std::max(0, pick(lowest).Height() - 10));
    }
  }
  // Checked after the limits, so a group already at the border reports no movement.
  if (dx == 0 && dy == 0) return false;
  for (CMetaSegment* segment : editable) {
    if (segment->MoveBy(dx, dy, bounds, hit)) {
      PostSegment(MetaSegmentNews::kMoved, segment);
      PostSegment(MetaSegmentNews::kResizing, segment);
    }
  }
  return true;
}

void CGOCursorWnd::DragOverview(uint32_t keyFlags) {
  int dx = m_current.x - m_previous.x, dy = m_current.y - m_previous.y;
  // Shift keeps the larger direction of this one step: 5 across and -8 down leaves only the -8.
  // Equal amounts keep the vertical one.
  if (keyFlags & platform::MK_SHIFT) {
    if (std::abs(dx) <= std::abs(dy))
      dx = 0;
    else
      dy = 0;
  }
  // The pixel rectangle is brought up to date before it is moved. The owner gets no news of this;
  // SwitchOverview reads the result when the overview ends.
  m_overview->CalcPixelRect(GetClientRect());
  m_overview->MoveBy(dx, dy, GetClientRect(), m_hit);
}

void CGOCursorWnd::LayoutSegments() {
  const Rect rect = GetClientRect();
  for (auto& segment : m_segments) segment->Layout(rect);
  m_overview->Layout(rect);
}

// --- Drawing ---------------------------------------------------------------

void CGOCursorWnd::PaintOverlay(platform::DrawingContext& dc) {
  const Rect rect = GetClientRect();
  // Painted first, so that the pair and the overview lie over it.
  if (m_play->IsVisible()) m_play->Paint(dc, rect);
  m_pair->Paint(dc, rect);
  if (InOverview()) m_overview->Paint(dc, rect);
}

void CGOCursorWnd::DrawCursors(platform::DrawingContext& dc, const Rect& rect, int mode) {
  if (m_play->IsVisible()) m_play->Draw(dc, rect, mode);
  m_pair->Draw(dc, rect, mode);
}

void CGOCursorWnd::ShowPlayCursor(double x, double y) {
  // Placed before it is made visible, so it does not appear at its old position.
  m_play->SetPosition(x, y);
  m_play->SetVisible(true);
  RedrawCursors();
}

void CGOCursorWnd::HidePlayCursor() {
  m_play->SetVisible(false);
  RedrawCursors();
}

// --- Ranges ----------------------------------------------------------------

CGraphZoom::Ranges CGOCursorWnd::SwitchOverview(RangeMode mode) {
  // Brings the objects and this view to one range mode. In the overview the segments vanish if the
  // view has its own range, as there the overview rectangle takes their place.
  const auto setAll = [this, mode] {
    m_pair->First().SetRangeMode(mode);
    m_pair->Second().SetRangeMode(mode);
    m_play->SetRangeMode(mode);
    for (auto& segment : m_segments) {
      segment->SetRangeMode(mode);
      segment->SetVisible(mode == RangeMode::kNormal || !HasOwnRange());
    }
    CCoordinateObject::SetRangeMode(mode);
  };
  // Stays empty, meaning no zoom is asked for, unless the user has moved the rectangle.
  CGraphZoom::Ranges asked;
  if (!m_area.Exists()) {
    setAll();
    return asked;
  }
  CCursorPair& pair = *m_pair;
  if (mode == RangeMode::kOverview) {
    // Once on, it stays on: a second switch would save the disabled cursors.
    if (HasOwnRange() && m_savedEnable < 0) {
      // Bit 0 stands for the first cursor and bit 1 for the second, so both give 3. A value below
      // 0 means that no overview is on.
      m_savedEnable = (pair.IsEnabled(1) ? 1 : 0) | (pair.IsEnabled(2) ? 2 : 0);
      pair.Enable(false, false);
      // The rectangle starts at the visible part, read before setAll changes the range mode.
      m_overview->SetBounds(GetXMin(), GetXMax(), GetYMax(), GetYMin());
      SMetaSegmentInfo start;
      // Read back from the segment rather than kept from the view, because the values are later
      // compared for exact equality with what the segment returns.
      m_overview->GetBounds(start);
      m_overviewStart[0] = start.left, m_overviewStart[1] = start.right;
      m_overviewStart[2] = start.top, m_overviewStart[3] = start.bottom;
      m_overview->SetVisible(true);
      m_overview->Layout(GetClientRect());
      setAll();
      RedrawCursors();
    }
  } else if (m_savedEnable >= 0) {
    setAll();
    SMetaSegmentInfo b;
    m_overview->GetBounds(b);
    const int enable = m_savedEnable;
    // Only a rectangle the user moved asks for a zoom, so that the other
    // views of the graph leave their overviews without undoing it.
    const bool moved = b.left != m_overviewStart[0] || b.right != m_overviewStart[1] ||
                       b.top != m_overviewStart[2] || b.bottom != m_overviewStart[3];
    // The y pair is turned round, as top holds the larger value and a range starts with the
    // smaller. The third axis is left alone.
    if (moved) asked = {SViewRange{b.left, b.right}, SViewRange{b.bottom, b.top}, std::nullopt};
    pair.Enable((enable & 1) != 0, (enable & 2) != 0);
    m_overview->SetVisible(false);
    m_savedEnable = -1;
    RedrawCursors();
  }
  return asked;
}

void CGOCursorWnd::EnableCursors(bool first, bool second) {
  // During the overview the cursors are off, so the wish is stored and takes effect when it ends:
  // the first alone is kept as 1.
  if (m_savedEnable >= 0)
    m_savedEnable = (first ? 1 : 0) | (second ? 2 : 0);
  else
    m_pair->Enable(first, second);
}

// Besides the view itself, everything that maps values to pixels needs the new range; an object
// left out would be drawn and hit at the wrong place.
void CGOCursorWnd::SetRange(AxisSet mask, double min, double max) {
  CCoordinateObject::SetRange(mask, min, max);
  for (auto& segment : m_segments) segment->SetRange(mask, min, max);
  m_pair->SetRange(mask, min, max);
  m_play->SetRange(mask, min, max);
  m_overview->SetRange(mask, min, max);
}

void CGOCursorWnd::SetView(AxisSet mask, double viewMin, double viewMax) {
  CCoordinateObject::SetView(mask, viewMin, viewMax);
  for (auto& segment : m_segments) segment->SetView(mask, viewMin, viewMax);
  m_pair->SetView(mask, viewMin, viewMax);
  m_play->SetView(mask, viewMin, viewMax);
  // A tip no longer sits at what it tells of: a zoom moved the cursor or
  // segment, perhaps out of view.
  HideToolTip(false);
}

void CGOCursorWnd::SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) {
  // The view limits come first among the parameters, but the range is set first.
  SetRange(mask, min, max);
  SetView(mask, viewMin, viewMax);
}

// --- Settings --------------------------------------------------------------

void CGOCursorWnd::SetPlayCursor(int state, platform::Color color) {
  m_play->SetStyle(state);
  m_play->SetScreenColors(color, color);
  m_play->SetPrintColors(color, color);
}

void CGOCursorWnd::SetBackgrounds(platform::Color screen, platform::Color print) { m_area.SetBackgrounds(screen, print); }

// Only stores the values; a tip already on the screen keeps its text and font.
void CGOCursorWnd::SetOptions(bool valueTips, int selectMode, bool logarithmicX, const platform::Font& font) {
  m_showValueTips = valueTips;
  m_selectMode = selectMode;
  m_logX = logarithmicX;
  m_tipFont = font;
}

void CGOCursorWnd::SetRotation(int degrees) {
  // Only quarter turns are taken, others are ignored. Full turns drop out: 450 is stored as 90,
  // and -90 stays -90.
  if (degrees % 90 != 0) return;
  const int reduced = degrees % 360;
  if (reduced == m_rotation) return;
  m_rotation = reduced;
  for (auto& segment : m_segments) segment->SetRotation(reduced);
  m_overview->SetRotation(degrees);
  m_pair->SetRotation(degrees);
  m_play->SetRotation(degrees);
}

void CGOCursorWnd::SetMirror(int bits) {
  // Two bits, so 0 to 3; a value outside or equal to the present one changes nothing.
  if (bits < 0 || bits > 3 || bits == m_mirror) return;
  m_mirror = bits;
  for (auto& segment : m_segments) segment->SetMirror(bits);
  m_overview->SetMirror(bits);
  m_pair->SetMirror(bits);
  m_play->SetMirror(bits);
}

void CGOCursorWnd::Invalidate(bool erase) { m_area.SafeInvalidate(erase); }

void CGOCursorWnd::AddObject(CGraphObject* object, bool atTail) { m_area.AddObject(object, atTail); }

bool CGOCursorWnd::HasObject(const CGraphObject* object) const { return m_area.HasObject(object); }

void CGOCursorWnd::RemoveObject(CGraphObject* object) { m_area.RemoveObject(object, false); }
