/*
 * Runs the definition list against real cursor windows and records what the shell would be told as
 * pairs of code and position. The first test follows definitions into and out of the views and
 * checks lookups by name and index. The second follows selections, a drag and a command through to
 * the recorded pairs. Calls go straight to the list, because the views report to an owner that
 * ignores them.
 */
#include "graph/meta_segment_definitions.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "graph/go_wnd.h"
#include "graph/graph_view.h"
#include "shell/core/shell_messages.h"

namespace {

using platform::Rect;

// Ignores whatever the views report, so the pairs in m_told come from the list alone.
struct NoOwner : IPlotViewOwner {
  void OnViewPressed(int) override {}
  void OnViewCursorsChanged(int) override {}
  void OnViewKey(int, const platform::KeyEvent&) override {}
  void OnMetaSegmentNews(int, MetaSegmentNews, CMetaSegment*) override {}
  void OnViewTab(int, bool) override {}
  void SelectDataSet(int, bool) override {}
  void InvalidateViewCompanions(int) override {}
  void InvalidateOverlay() override {}
};

// Views 1 and 2 of a graph (3 exists but is not shown), x and y 0..10.
class DefinitionsTest : public testing::Test {
 protected:
  DefinitionsTest() {
    for (int v = 0; v < 3; ++v) {
      // Width 201 and height 101 give 20 pixels per unit in x and 10 in y on the range 0..10.
      m_graph.PlotArea(v).Create(L"plot", 0, Rect{0, 0, 201, 101}, 0, 0xFFFFFF);
      m_views[static_cast<size_t>(v)] = std::make_unique<CGOCursorWnd>(m_graph.PlotArea(v), v, true, true, &m_owner);
      m_views[static_cast<size_t>(v)]->SetRangeAndView(AxisBit(kAxisX) | AxisBit(kAxisY), 0, 10, 0, 10);
    }
    m_definitions = std::make_unique<CMetaSegmentDefinitions>(
        std::array<CGOCursorWnd*, kGraphViews>{m_views[0].get(), m_views[1].get(), m_views[2].get()},
        [] { return 0b011u; }, [this](uint32_t code, int position) { m_told.emplace_back(code, position); });
  }
  CGOCursorWnd& View(int v) { return *m_views[static_cast<size_t>(v)]; }
  CMetaSegmentDefinitions& List() { return *m_definitions; }
  static SMetaSegmentInfo Record(const std::wstring& name, uint32_t views, double left = 1, double right = 3) {
    SMetaSegmentInfo info;
    info.name = name;
    info.views = views;
    info.left = left, info.right = right, info.top = 8, info.bottom = 2;
    info.interactionMode = 2;
    return info;
  }

  CGraphView m_graph;
  NoOwner m_owner;
  std::array<std::unique_ptr<CGOCursorWnd>, 3> m_views;
  std::vector<std::pair<uint32_t, int>> m_told;
  // Declared last so that it is destroyed first, while the views and the graph it points into
  // still exist.
  std::unique_ptr<CMetaSegmentDefinitions> m_definitions;

};

TEST_F(DefinitionsTest, DefinitionsReachTheirShownViewsAndNamesCompareExactly) {
  List().Add(Record(L"SEG", 0b111), false);
  // Differs from the first name only in case, so it becomes a second definition at position 1.
  List().Add(Record(L"seg", 0b001), false);
  EXPECT_EQ(List().GetCount(), 2);
  EXPECT_TRUE(View(0).FindMetaSegment(L"SEG") && View(1).FindMetaSegment(L"SEG"));
  EXPECT_FALSE(View(2).FindMetaSegment(L"SEG"));  // not shown
  EXPECT_FALSE(View(1).FindMetaSegment(L"seg"));

  // An update moves it and takes view 2 into its mask.
  SMetaSegmentInfo update = Record(L"seg", 0b011, 5, 7);
  // The mask grows from 0b001 to 0b011: the count stays 2 and the second view gains the segment.
  List().Add(update, true);
  EXPECT_EQ(List().GetCount(), 2);
  ASSERT_TRUE(View(1).FindMetaSegment(L"seg"));
  SMetaSegmentInfo found;
  found.name = L"seg";
  int index = -1;
  ASSERT_TRUE(List().Find(found, index));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(found.left, 5);
  // Reads the bounds back from the view's own segment, which shows that the update got past the
  // master record.
  View(0).FindMetaSegment(L"seg")->GetBounds(found);
  EXPECT_NEAR(found.left, 5, 1e-9);
  found.name = L"Seg";
  index = -1;
  EXPECT_FALSE(List().Find(found, index));
  // A failed Find must leave the preset index alone.
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(List().GetAt(found, -1));
  EXPECT_FALSE(List().GetAt(found, 2));
  EXPECT_TRUE(List().GetAt(found, 0));
  EXPECT_EQ(found.name, L"SEG");

  // No definition has this spelling, so nothing may be removed.
  List().Remove(L"Seg");
  EXPECT_EQ(List().GetCount(), 2);
  List().Remove(L"SEG");
  EXPECT_EQ(List().IndexOf(L"SEG"), -1);
  EXPECT_FALSE(View(0).FindMetaSegment(L"SEG"));
  List().Clear();
  EXPECT_EQ(List().GetCount(), 0);
  EXPECT_TRUE(View(0).MetaSegments().empty() && View(1).MetaSegments().empty());
  // Adding, updating, removing and clearing are the caller's own acts and are not reported back.
  EXPECT_TRUE(m_told.empty());
}

TEST_F(DefinitionsTest, SelectionsAndMovesReachEveryViewAndTheShell) {
  List().Add(Record(L"A", 0b011), false);
  List().Add(Record(L"B", 0b001, 5, 7), false);
  List().Select(L"A");
  List().Select(L"A");  // already selected: nothing more
  List().Select(L"B");
  EXPECT_TRUE(View(1).FindMetaSegment(L"A")->IsSelected());
  // A is deselected and B stays selected, which leaves B as the one record for DeselectAll to
  // report.
  List().DeselectOthers(L"B");
  EXPECT_FALSE(View(0).FindMetaSegment(L"A")->IsSelected());
  EXPECT_FALSE(View(1).FindMetaSegment(L"A")->IsSelected());
  List().DeselectAll();
  using V = std::vector<std::pair<uint32_t, int>>;
  // Four notices for six calls: the repeated selection of A adds none, and neither does
  // DeselectAll for A, which was already deselected.
  EXPECT_EQ(m_told, (V{{shell_msg::kMsSelect, 0}, {shell_msg::kMsSelect, 1}, {shell_msg::kMsDeselect, 0},
                      {shell_msg::kMsDeselect, 1}}));
  m_told.clear();

  // A drag in view 1 reaches view 2; every later report names it again.
  CMetaSegment& a = *View(0).FindMetaSegment(L"A");
  // The drag works on the cached screen rectangle, so that has to be computed first.
  a.CalcPixelRect(Rect{0, 0, 201, 101});
  EXPECT_TRUE(a.MoveBy(20, 0, Rect{0, 0, 201, 101}, CMetaSegment::kInside));
  List().OnNews(MetaSegmentNews::kMoved, &a);
  SMetaSegmentInfo moved;
  View(1).FindMetaSegment(L"A")->GetBounds(moved);
  // Left 1 lies at pixel 20; 20 pixels more give 40, and 40 / 200 * 10 = 2. The tolerance is just
  // over one pixel, 0.05 units.
  EXPECT_NEAR(moved.left, 2, 0.06);
  List().OnNews(MetaSegmentNews::kDragEnded, nullptr);
  List().OnNews(MetaSegmentNews::kDragEnded, nullptr);
  List().OnNews(MetaSegmentNews::kCommand, View(0).FindMetaSegment(L"B"));
  // The move itself sends nothing. Each drag end reports A at position 0, since reporting does not
  // clear its modified flag, and the command names B at position 1.
  EXPECT_EQ(m_told, (V{{shell_msg::kMsUpdate, 0}, {shell_msg::kMsUpdate, 0}, {shell_msg::kMsCommand, 1}}));
}

}  // namespace
