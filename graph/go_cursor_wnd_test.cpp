#include "graph/go_cursor_wnd.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/go_wnd.h"
#include "graph/graph_view.h"
#include "platform/draw/virtual_keys.h"

namespace {

using platform::MK_CONTROL;
using platform::MK_LBUTTON;
using platform::MK_SHIFT;
using platform::Point;
using platform::Rect;

struct RecordedOwner : IPlotViewOwner {
  void OnViewPressed(int) override { log.push_back(L"pressed"); }
  void OnViewCursorsChanged(int) override { ++cursorNews; }
  void OnViewKey(int, const platform::KeyEvent& event) override { keys.push_back(event.virtualKey); }
  void OnMetaSegmentNews(int, MetaSegmentNews news, CMetaSegment* segment) override {
    static const wchar_t* names[] = {L"moved", L"drag ended", L"deselect all", L"deselect others",
                                     L"select", L"deselect", L"command", L"resizing"};
    log.push_back(std::wstring(names[static_cast<int>(news)]) + (segment ? L" " + segment->GetName() : L""));
  }
  void OnViewTab(int, bool backwards) override { log.push_back(backwards ? L"back tab" : L"tab"); }
  void SelectDataSet(int, bool next) override { log.push_back(next ? L"next set" : L"previous set"); }
  void InvalidateViewCompanions(int) override {}
  void InvalidateOverlay() override {}
  std::vector<std::wstring> log;
  std::vector<int> keys;
  int cursorNews = 0;
};

struct FakeTip : IValueTip {
  bool Exists() const override { return exists; }
  void Create(const platform::Font*) override { exists = true; }
  void Destroy() override { exists = shown = false; }
  std::wstring GetText() const override { return text; }
  void SetText(const std::wstring& t) override { text = t; }
  void SetWordWrap(bool wrap, bool) override { wrapped = wrap; }
  platform::Size CalcSize() override { return {static_cast<int>(text.size()) * 7, 16}; }
  void ShowNear(Point at) override { shown = true, place = at; }
  void Hide() override { shown = false; }
  bool IsShown() const override { return shown; }
  bool exists = false, shown = false, wrapped = false;
  std::wstring text;
  Point place{};
};

// A plot view of 201 x 101 pixels over x 0..10 and y 0..10, cursors 1 and 2 on.
class GOCursorWndTest : public testing::Test {
 protected:
  GOCursorWndTest() {
    m_graph.PlotArea(0).Create(L"plot", 0, kRect, 0, 0xFFFFFF);
    m_plot.SetTip(&m_tip);
    m_plot.SetRangeAndView(AxisBit(kAxisX) | AxisBit(kAxisY), 0, 10, 0, 10);
    m_plot.GetCursorPair().Enable(true, true);
    m_plot.GetCursorPair().DragCursorTo(1, 2, 5);
    m_plot.GetCursorPair().DragCursorTo(2, 6, 5);
  }
  CCursor& First() { return m_plot.GetCursorPair().First(); }
  CCursor& Second() { return m_plot.GetCursorPair().Second(); }
  void Key(int key, uint32_t flags = 0) { m_plot.OnKeyDown({true, key, false, flags}); }
  // A segment in mode 2 (movable) over the value rectangle.
  void AddSegment(const std::wstring& name, double left, double right, double top, double bottom) {
    SMetaSegmentInfo info;
    info.name = name;
    info.left = left, info.right = right, info.top = top, info.bottom = bottom;
    info.interactionMode = 2;
    info.text = L"first\\nsecond";
    m_plot.AddMetaSegment(info, false);
  }
  Rect PixelRect(const std::wstring& name) {
    CMetaSegment* segment = m_plot.FindMetaSegment(name);
    return segment->CalcPixelRect(kRect);
  }

  static constexpr Rect kRect{0, 0, 201, 101};
  CGraphView m_graph;
  RecordedOwner m_owner;
  FakeTip m_tip;
  CGOCursorWnd m_plot{m_graph.PlotArea(0), 0, true, true, &m_owner};
};

TEST_F(GOCursorWndTest, ArrowsMoveOnlyTheActiveCursorAndOtherKeysGoToTheGraph) {
  const double x = First().GetX();
  Key(platform::VK_RIGHT);
  EXPECT_EQ(First().GetX(), x);  // no cursor in hand
  EXPECT_EQ(m_owner.cursorNews, 0);
  EXPECT_TRUE(m_owner.keys.empty());
  m_plot.SetOptions(true, 1, false, {});
  Key(platform::VK_RIGHT);
  EXPECT_EQ(m_owner.keys, std::vector<int>{platform::VK_RIGHT});  // a selection mode hands every key on
  m_plot.SetOptions(true, 0, false, {});
  m_owner.keys.clear();

  Key(platform::VK_F2);  // the first cursor in hand
  ASSERT_EQ(m_plot.GetCursorPair().Dragged(), &First());
  const int px = First().GetPixelX(kRect);
  Key(platform::VK_RIGHT);
  EXPECT_EQ(First().GetPixelX(kRect), px + 1);
  Key(platform::VK_LEFT, MK_SHIFT);
  EXPECT_EQ(First().GetPixelX(kRect), px - 4);
  Key(platform::VK_END);
  EXPECT_EQ(First().GetPixelX(kRect), 200);
  EXPECT_NEAR(First().GetX(), 10, 1e-9);
  Key(platform::VK_HOME);
  EXPECT_NEAR(First().GetX(), 0, 1e-9);
  EXPECT_NEAR(First().GetY(), 5, 0.1);  // the row is kept
  Key(platform::VK_HOME, MK_SHIFT);     // Shift+Home is the graph's
  EXPECT_EQ(m_owner.keys, std::vector<int>{platform::VK_HOME});
  EXPECT_GE(m_owner.cursorNews, 5);

  Key(platform::VK_RIGHT, MK_SHIFT);
  Key(platform::VK_RIGHT, MK_SHIFT);  // x = 0.5
  Key(platform::VK_F3);               // the second cursor to the mirror place around the first
  EXPECT_NEAR(Second().GetX(), 2 * First().GetX() - 6, 1e-9);
  EXPECT_NEAR(Second().GetY(), 5, 1e-9);
  Key(platform::VK_F2);
  EXPECT_EQ(m_plot.GetCursorPair().Dragged(), &Second());
  Key(platform::VK_TAB);
  Key(platform::VK_TAB, MK_SHIFT);
  Key(platform::VK_NEXT);
  EXPECT_EQ(m_owner.log, (std::vector<std::wstring>{L"tab", L"back tab", L"next set"}));
}

// Each key alone after a click: the click puts both cursors there and hands
// over the second; F2 takes the first instead. Moves are in pixels (x, y)
// from the clicked point, of the first and of the second cursor; Home and
// End go to the view's first and last column.
TEST_F(GOCursorWndTest, EachKeyAloneAfterAClick) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, uint32_t>> keys;
    Point first, second;
  };
  constexpr int kHome = -1000, kEnd = 1000;  // stand for the edges
  const Case cases[] = {
      {"Right", {{platform::VK_RIGHT, 0}}, {0, 0}, {1, 0}},
      {"Shift+Right", {{platform::VK_RIGHT, MK_SHIFT}}, {0, 0}, {5, 0}},
      {"Left", {{platform::VK_LEFT, 0}}, {0, 0}, {-1, 0}},
      {"Shift+Left", {{platform::VK_LEFT, MK_SHIFT}}, {0, 0}, {-5, 0}},
      {"Up", {{platform::VK_UP, 0}}, {0, 0}, {0, -1}},
      {"Shift+Down", {{platform::VK_DOWN, MK_SHIFT}}, {0, 0}, {0, 5}},
      {"Home", {{platform::VK_HOME, 0}}, {0, 0}, {kHome, 0}},
      {"End", {{platform::VK_END, 0}}, {0, 0}, {kEnd, 0}},
      {"F2 then Right", {{platform::VK_F2, 0}, {platform::VK_RIGHT, 0}}, {1, 0}, {0, 0}},
      {"F2 then Shift+Up", {{platform::VK_F2, 0}, {platform::VK_UP, MK_SHIFT}}, {0, -5}, {0, 0}},
      {"Shift+Right then F3", {{platform::VK_RIGHT, MK_SHIFT}, {platform::VK_F3, 0}}, {10, 0}, {5, 0}},
  };
  const auto expected = [](int click, int move) { return move == kHome ? 0 : move == kEnd ? 200 : click + move; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither cursor in hand, both away from the click.
    First().ClearDragMode();
    Second().ClearDragMode();
    m_plot.GetCursorPair().DragCursorTo(1, 2, 5);
    m_plot.GetCursorPair().DragCursorTo(2, 6, 5);
    m_plot.OnLeftDown({100, 50}, MK_LBUTTON);
    m_plot.OnLeftUp({100, 50}, 0);
    const Point at{First().GetPixelX(kRect), First().GetPixelY(kRect)};
    ASSERT_EQ(Second().GetPixelX(kRect), at.x);
    for (const auto& [key, flags] : c.keys) Key(key, flags);
    EXPECT_EQ(First().GetPixelX(kRect), expected(at.x, c.first.x));
    EXPECT_EQ(First().GetPixelY(kRect), expected(at.y, c.first.y));
    EXPECT_EQ(Second().GetPixelX(kRect), expected(at.x, c.second.x));
    EXPECT_EQ(Second().GetPixelY(kRect), expected(at.y, c.second.y));
  }
}

TEST_F(GOCursorWndTest, AClickMovesTheCursorsAndADragStaysInsideTheView) {
  m_plot.OnLeftDown({100, 20}, MK_LBUTTON);
  EXPECT_NEAR(First().GetX(), 5, 0.06);
  EXPECT_NEAR(Second().GetX(), 5, 0.06);
  EXPECT_EQ(m_owner.log, (std::vector<std::wstring>{L"deselect all", L"pressed"}));
  EXPECT_TRUE(m_tip.shown);  // the cursor in hand shows its values
  EXPECT_EQ(m_tip.text, L"5.00 / 8.00");
  m_plot.OnMouseMove({500, 300}, MK_LBUTTON);
  EXPECT_NEAR(Second().GetX(), 10, 1e-9);
  EXPECT_NEAR(First().GetX(), 5, 0.06);
  m_plot.OnLeftUp({500, 300}, 0);
  EXPECT_FALSE(m_tip.exists);
  // A zoom while the tip shows puts the cursor elsewhere: the tip goes.
  m_plot.OnMouseMove({Second().GetPixelX(kRect), Second().GetPixelY(kRect)}, 0);
  ASSERT_TRUE(m_tip.shown);
  m_plot.SetRangeAndView(AxisBit(kAxisX), 0, 5, 0, 10);
  EXPECT_FALSE(m_tip.shown);
  m_plot.SetRangeAndView(AxisBit(kAxisX), 0, 10, 0, 10);
  EXPECT_EQ(m_plot.GetCursorPair().Dragged(), &Second());  // still active, no longer dragged by the mouse
  EXPECT_EQ(Second().GetDragMode(), CCursor::kBoth);

  // Ctrl and Shift clicks only mark a point.
  const double x = First().GetX();
  m_plot.OnLeftDown({20, 20}, MK_LBUTTON | MK_CONTROL | MK_SHIFT);
  m_plot.OnLeftUp({20, 20}, 0);
  EXPECT_EQ(First().GetX(), x);
  double cx = 0, cy = 0;
  EXPECT_EQ(m_plot.GetCursorPair().TakeClickPoint(cx, cy), 3);
  EXPECT_NEAR(cx, 1, 0.06);
}

TEST_F(GOCursorWndTest, ValueTipsFollowThePairStyleUnitsAndLogarithmicX) {
  First().SetUnits(L" s", L" dB");
  CCursor& c = First();
  EXPECT_EQ(m_plot.CursorValueText(c), L"2.00 s / 5.00 dB");
  m_plot.SetRangeAndView(AxisBit(kAxisX), 0, 1, 0, 1);  // 0.005 per pixel
  c.MoveTo(0.25, 5);
  EXPECT_EQ(m_plot.CursorValueText(c), L"0.250 s / 5.00 dB");
  m_plot.SetOptions(true, 0, true, {});
  EXPECT_EQ(m_plot.CursorValueText(c), L"1.778 s / 5.00 dB");
  m_plot.GetCursorPair().SetStyle(2);
  EXPECT_EQ(m_plot.CursorValueText(c), L"5.00 dB");
  m_plot.GetCursorPair().SetStyle(6);
  EXPECT_EQ(m_plot.CursorValueText(c), L"");
}

TEST_F(GOCursorWndTest, PressesOnSegmentsAskTheGraphToSelectAndDragsMoveTheSelection) {
  AddSegment(L"A", 3, 5, 8, 2);
  AddSegment(L"B", 7, 9, 8, 2);
  const Rect a = PixelRect(L"A");
  const Point inA{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  m_plot.OnLeftDown(inA, MK_LBUTTON);
  m_plot.OnLeftUp(inA, 0);
  EXPECT_EQ(m_owner.log, (std::vector<std::wstring>{L"deselect others A", L"select A", L"pressed"}));
  EXPECT_FALSE(m_plot.FindMetaSegment(L"a"));  // names compare exactly

  // The graph selects both; a Ctrl drag to the left stops at the left edge
  // of the view, and the two keep their distance.
  m_plot.SelectMetaSegment(L"A");
  m_plot.SelectMetaSegment(L"B");
  EXPECT_EQ(m_plot.MetaSegments().back()->GetName(), L"B");
  m_owner.log.clear();
  const Rect b = PixelRect(L"B");
  m_plot.OnLeftDown(inA, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(m_owner.log, std::vector<std::wstring>{L"pressed"});  // selected, Ctrl: nothing to ask
  m_plot.OnMouseMove({inA.x - 100, inA.y}, MK_LBUTTON | MK_CONTROL);
  m_plot.OnLeftUp({inA.x - 100, inA.y}, 0);
  EXPECT_EQ(PixelRect(L"A").left, 0);
  EXPECT_EQ(PixelRect(L"B").left - PixelRect(L"A").left, b.left - a.left);
  EXPECT_EQ(m_owner.log, (std::vector<std::wstring>{L"pressed", L"moved A", L"resizing A", L"moved B",
                                                    L"resizing B", L"moved A", L"moved B", L"drag ended"}));
  SMetaSegmentInfo bounds;
  m_plot.FindMetaSegment(L"A")->GetBounds(bounds);
  EXPECT_NEAR(bounds.left, 0, 0.06);
  EXPECT_NEAR(bounds.right, 2, 0.06);

  // A drag from empty space moves no segment, even after a segment drag.
  m_owner.log.clear();
  m_plot.GetCursorPair().Enable(false, false);
  m_plot.OnLeftDown({195, 95}, MK_LBUTTON | MK_CONTROL);
  m_plot.OnMouseMove({150, 95}, MK_LBUTTON | MK_CONTROL);
  m_plot.OnLeftUp({150, 95}, 0);
  EXPECT_EQ(m_owner.log, (std::vector<std::wstring>{L"deselect all", L"pressed"}));
  EXPECT_EQ(PixelRect(L"A").left, 0);

  // Shrinking from the right edge stops when the narrower one is 10 pixels wide.
  EXPECT_TRUE(m_plot.MoveSelectedSegments(-200, 0, kRect, CMetaSegment::kRight));
  EXPECT_EQ(PixelRect(L"A").Width(), 10);
  EXPECT_FALSE(m_plot.MoveSelectedSegments(-5, 0, kRect, CMetaSegment::kRight));

  m_plot.RemoveMetaSegment(L"b");
  EXPECT_EQ(m_plot.MetaSegments().size(), 2u);
  m_plot.RemoveMetaSegment(L"B");
  EXPECT_EQ(m_plot.MetaSegments().size(), 1u);
  int drawn = 0;  // the area draws only what is left
  for (CGraphObject* object : m_graph.PlotArea(0).Objects()) drawn += dynamic_cast<CMetaSegment*>(object) != nullptr;
  EXPECT_EQ(drawn, 1);
}

TEST_F(GOCursorWndTest, SegmentTipsBreakLinesAndDoubleClicksAreCommands) {
  AddSegment(L"A", 3, 5, 8, 2);
  const Rect a = PixelRect(L"A");
  const Point inA{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  m_plot.OnMouseMove(inA, 0);
  EXPECT_TRUE(m_tip.shown);
  EXPECT_EQ(m_tip.text, L"first\nsecond");
  EXPECT_EQ(m_plot.GetPointer(), MousePointer::kHand);  // editing needs Ctrl
  m_plot.OnCtrlKeyState(true);
  EXPECT_EQ(m_plot.GetPointer(), MousePointer::kSizeAll);
  m_plot.OnMouseMove({150, 50}, 0);
  EXPECT_FALSE(m_tip.shown);
  m_plot.OnDoubleClick(inA, 0);
  EXPECT_EQ(m_owner.log.back(), L"command A");
}

TEST_F(GOCursorWndTest, TheOverviewRectangleBecomesTheNewZoom) {
  m_plot.SwitchOverview(RangeMode::kNormal);
  m_plot.SetView(AxisBit(kAxisX), 2, 4);
  m_plot.SwitchOverview(RangeMode::kOverview);
  EXPECT_TRUE(m_plot.InOverview());
  EXPECT_FALSE(m_plot.GetCursorPair().IsEnabled(1));
  SMetaSegmentInfo b;
  m_plot.GetOverviewSegment().GetBounds(b);
  EXPECT_EQ(b.left, 2);
  EXPECT_EQ(b.right, 4);
  const Rect r = m_plot.GetOverviewSegment().CalcPixelRect(kRect);
  const Point inside{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  m_plot.OnLeftDown(inside, MK_LBUTTON);
  m_plot.OnMouseMove({inside.x + 40, inside.y + 3}, MK_LBUTTON | MK_SHIFT);  // locked to x
  m_plot.OnMouseMove({inside.x + 400, inside.y + 3}, MK_LBUTTON | MK_SHIFT);
  m_plot.OnLeftUp({inside.x + 400, inside.y}, 0);
  const CGraphZoom::Ranges asked = m_plot.SwitchOverview(RangeMode::kNormal);
  EXPECT_FALSE(m_plot.InOverview());
  EXPECT_TRUE(m_plot.GetCursorPair().IsEnabled(1) && m_plot.GetCursorPair().IsEnabled(2));
  ASSERT_TRUE(asked[0] && asked[1]);
  EXPECT_FALSE(asked[2]);  // z is not the rectangle's
  EXPECT_NEAR(asked[0]->low, 8, 0.06);  // pushed to the right edge, two wide
  EXPECT_NEAR(asked[0]->high, 10, 1e-9);
  EXPECT_NEAR(asked[1]->low, 0, 1e-9);
  EXPECT_NEAR(asked[1]->high, 10, 1e-9);

  // Off again, or on in a view without its own range: nothing happens.
  EXPECT_EQ(m_plot.SwitchOverview(RangeMode::kNormal), CGraphZoom::Ranges{});
  CGOCursorWnd fixed(m_graph.PlotArea(0), 0, false, true, &m_owner);
  fixed.SwitchOverview(RangeMode::kOverview);
  EXPECT_FALSE(fixed.InOverview());
  EXPECT_EQ(fixed.GetRangeMode(), RangeMode::kNormal);
}

}  // namespace
