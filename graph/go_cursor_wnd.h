#pragma once

#include <memory>
#include <string>
#include <vector>

#include "graph/cursor_pair.h"
#include "graph/meta_segment.h"
#include "graph/plot_view_owner.h"
#include "graph/settings_targets.h"
#include "graph/value_tip.h"

class CGOWnd;

// The plot view: one per plot area of a graph, the area's window with what the
// user does in it. It carries the view's ranges (handed on to everything it
// holds), a pair of measuring cursors that the mouse and keys move, a play
// cursor, a tip with the active cursor's values, the view's meta segments
// (selected, moved and resized with the mouse) and the overview: the whole
// range with a rectangle standing for the zoom, which the graph's settings take
// as the new visible ranges when the overview ends. All in the GUI thread;
// points are surface pixels, and the view's client rectangle is its area's
// rectangle.
class CGOCursorWnd : public IPlotView, public CCoordinateObject {
 public:
  static constexpr const wchar_t* kOverviewName = L"__view";

  CGOCursorWnd(CGOWnd& area, int index, bool ownRange, bool clickMovesCursors, IPlotViewOwner* owner);
  ~CGOCursorWnd() override;

  platform::Rect GetClientRect() const;
  void SetTip(IValueTip* tip) { m_tip = tip; }
  CCursor& GetPlayCursor() { return *m_play; }
  CMetaSegment& GetOverviewSegment() { return *m_overview; }
  bool InOverview() const { return HasOwnRange() && GetRangeMode() == RangeMode::kOverview; }
  // The pointer the surface shows over the view.
  MousePointer GetPointer() const { return m_pointer; }

  // Events of the area (from the graph).
  void OnLeftDown(platform::Point at, uint32_t keyFlags);
  void OnLeftUp(platform::Point at, uint32_t keyFlags);
  void OnMouseMove(platform::Point at, uint32_t keyFlags);
  void OnDoubleClick(platform::Point at, uint32_t keyFlags);
  void OnKeyDown(const platform::KeyEvent& event);
  // Ctrl went down or up somewhere in the display: the pointer shows at
  // once whether a segment under it can be edited.
  void OnCtrlKeyState(bool down);

  // The value tip for the cursor under the point, or the dragged one.
  void ShowCursorValue(platform::Point at, bool activeOnly);
  std::wstring CursorValueText(CCursor& cursor);
  void HideToolTip(bool destroy);

  // Meta segments, first in list order drawn first; names compare exactly.
  void AddMetaSegment(const SMetaSegmentInfo& info, bool update);
  CMetaSegment* FindMetaSegment(const std::wstring& name);
  const std::vector<std::unique_ptr<CMetaSegment>>& MetaSegments() const { return m_segments; }
  void SelectMetaSegment(const std::wstring& name);
  void DeselectMetaSegment(const std::wstring& name);
  void RemoveMetaSegment(const std::wstring& name);
  void RemoveAllMetaSegments();
  void SetSegmentBounds(const std::wstring& name, double left, double right, double top, double bottom);
  bool MoveSelectedSegments(int dx, int dy, const platform::Rect& bounds, int hit);
  // After a resize of the area.
  void LayoutSegments();

  // Paints the play cursor, the cursor pair and, in the overview, its
  // rectangle over the back buffer.
  void PaintOverlay(platform::DrawingContext& dc);
  // The play cursor and the cursor pair in a picture of the view, in the
  // colours of the mode, within rect.
  void DrawCursors(platform::DrawingContext& dc, const platform::Rect& rect, int mode);

  // CCoordinateObject: every range reaches the segments and cursors.
  void SetRange(AxisSet mask, double min, double max) override;
  void SetRangeAndView(AxisSet mask, double viewMin, double viewMax, double min, double max) override;
  void SetView(AxisSet mask, double viewMin, double viewMax) override;

  // IPlotView
  CCursorPair& GetCursorPair() override { return *m_pair; }
  // In the overview the cursors stay hidden: the flags take effect when it ends.
  void EnableCursors(bool first, bool second) override;
  CCoordinateObject& GetCoordinates() override { return *this; }
  // Its range mode reaches the cursors and segments; on, the cursors wait
  // for its end and the segments hide.
  CGraphZoom::Ranges SwitchOverview(RangeMode mode) override;
  void SetPlayCursor(int state, platform::Color color) override;
  void SetBackgrounds(platform::Color screen, platform::Color print) override;
  void SetOptions(bool valueTips, int selectMode, bool logarithmicX, const platform::Font& font) override;
  void SetRotation(int degrees) override;
  void SetMirror(int bits) override;
  void Invalidate(bool erase) override;
  void AddObject(CGraphObject* object, bool atTail) override;
  bool HasObject(const CGraphObject* object) const override;
  void RemoveObject(CGraphObject* object) override;
  // The graph's surface has one back buffer for every area.
  void SetDirectPaint(bool) override {}

  // Shown and hidden play cursor at a place (clamped as the cursor clamps).
  void ShowPlayCursor(double x, double y);
  void HidePlayCursor();

 private:
  struct News {
    enum Kind { kPressed, kCursors, kKey, kSegment } kind;
    MetaSegmentNews segmentNews = MetaSegmentNews::kMoved;
    CMetaSegment* segment = nullptr;
    platform::KeyEvent key{};
  };
  void Post(News news) { m_news.push_back(news); }
  void PostSegment(MetaSegmentNews news, CMetaSegment* segment) { Post({News::kSegment, news, segment, {}}); }
  // Hands the news to the owner once the event is handled.
  void Deliver();

  bool UpdateSegmentCursor(platform::Point at, uint32_t keyFlags);
  void ShowSegmentToolTip(platform::Point at);
  void PressOnSegment(platform::Point at, uint32_t keyFlags);
  void DragOverview(uint32_t keyFlags);
  void ShowTipText(const std::wstring& text, platform::Point at, bool wrapWhenNarrow, const platform::Font* font);
  void MoveToTail(CMetaSegment* segment, bool tail);
  void TakeRanges(CMetaSegment& segment);
  bool DoKey(int virtualKey, bool shift);
  void RedrawCursors() { if (m_owner) m_owner->InvalidateOverlay(); }

  CGOWnd& m_area;
  const int m_index;
  IPlotViewOwner* m_owner;
  IValueTip* m_tip = nullptr;
  std::unique_ptr<CCursorPair> m_pair;
  std::unique_ptr<CCursor> m_play;
  bool m_showValueTips = true;
  int m_selectMode = 0;
  bool m_logX = false;
  platform::Font m_tipFont{100, L"Arial Unicode MS"};
  int m_rotation = 0, m_mirror = 0;
  const bool m_clickMovesCursors;

  std::vector<std::unique_ptr<CMetaSegment>> m_segments;
  std::unique_ptr<CMetaSegment> m_overview;
  platform::Point m_previous{}, m_current{};
  platform::Point m_lastMove{-1, -1};
  platform::Point m_lastTipPoint{-1, -1};
  bool m_segmentDragged = false, m_clickDrag = false, m_overSegment = false, m_segmentKeys = false;
  int m_hit = 0;
  MousePointer m_pointer = MousePointer::kNone;
  // The cursors' enable flags while the overview runs (-1 none), and the
  // rectangle's bounds when it started.
  int m_savedEnable = -1;
  double m_overviewStart[4] = {};
  std::vector<News> m_news;
};
