/*
 * Checks the layout with plain numbers, without a real font or window. Bare and Waterfall build
 * small settings whose bands can be added up by hand, and the expected rectangles are written as
 * those sums. The cases go from text measurement through the plane layout and the sharing of rows
 * to the waterfall planes, with sizes chosen so that rounding and truncation show.
 */
#include "graph/graph_layout.h"

#include <gtest/gtest.h>

#include "platform/draw/recording_context.h"

namespace {

using platform::Rect;

// Text 8 pixels a character wide and `height` high.
class FixedTextContext : public platform::RecordingContext {
 public:
  explicit FixedTextContext(int height) : m_height(height) {}
  // The font plays no part, so the title and label fonts measure alike and each width is just the
  // character count times 8.
  platform::Size TextExtent(std::wstring_view text) const override {
    return {static_cast<int>(text.size()) * 8, m_height};
  }

 private:
  int m_height;
};

// The negative minor tick makes every test depend on tick lengths being taken by size. The
// defaults left in place are view 1, no margins and a bar of 2, so a plot without axis parts
// starts at x = 3 and y = 1.
SGraphLayoutSettings Bare() {
  SGraphLayoutSettings s;
  s.title = false;
  s.majorTickLen = 5;
  s.minorTickLen = -2;  // SW = 10, Gs = 2
  return s;
}

TEST(GraphLayoutTest, TwoTitleLinesOfTwentyPixelLettersTakeFortyEightPixels) {
  FixedTextContext dc(20);
  SGraphLayoutSettings s = Bare();
  s.titleLines = 2;
  const SLayoutMetrics m = MeasureLayoutMetrics(dc, s);
  EXPECT_EQ(m.ha, 20);
  EXPECT_EQ(m.wa, 62 * 8);
  // 2 lines x 20 x 1.2.
  EXPECT_EQ(m.titleH, 48);
  EXPECT_EQ(m.lw, 12 * 8);  // "55:55:55.555"
  EXPECT_EQ(m.lh, 20);

  s.title = true;
  const SGraphLayout layout = ComputeGraphLayout({0, 0, 400, 300}, s, m);
  EXPECT_EQ(layout.Single(SingleWindow::kTitle).rect, (Rect{0, 0, 400, 48}));
  // The title's 48 pixels and the single pixel that separates the plot from its surroundings.
  EXPECT_EQ(layout.views[0].view.rect.top, 49);
}

TEST(GraphLayoutTest, HiddenAxisPartsLeaveMarginsBarAndTitle) {
  SGraphLayoutSettings s = Bare();
  s.title = true;
  s.marginTop = s.marginSide = 1;
  s.activationBarWidth = 2;
  const SLayoutMetrics m{20, 400, 24, 70, 14};
  // A client that doesn't start at 0 shows up any edge computed without the client's origin.
  const SGraphLayout layout = ComputeGraphLayout({10, 20, 410, 320}, s, m);
  const Rect view = layout.views[0].view.rect;
  EXPECT_EQ(view.top, 20 + 1 + 24 + 1);
  EXPECT_EQ(view.left, 10 + 1 + 2 + 1);
  EXPECT_EQ(view.right, 410 - 1 - 2 - 1);
  EXPECT_EQ(view.bottom, 320 - 1 - 1);
  // The bars ignore the side margin of 1: the left one starts at the client edge 10, the right one
  // ends a pixel before 410.
  EXPECT_EQ(layout.views[0].Frame(FrameWindow::kLeftActivate).rect, (Rect{10, view.top, 12, view.bottom}));
  EXPECT_EQ(layout.views[0].Frame(FrameWindow::kRightActivate).rect, (Rect{407, view.top, 409, view.bottom}));
  EXPECT_FALSE(layout.views[0].Frame(FrameWindow::kZLeftScale).placed);
  EXPECT_FALSE(layout.views[1].view.placed);
}

TEST(GraphLayoutTest, VisibleAxisPartsTakeTheirBands) {
  SGraphLayoutSettings s = Bare();
  s.shownTitles = s.shownLabels = s.shownScales = kSideTop | kSideLeft | kSideBottom | kSideRight;
  const SLayoutMetrics m{20, 400, 24, 70, 14};
  const SGraphLayout layout = ComputeGraphLayout({0, 0, 500, 300}, s, m);
  // Top: title 20 + 2, labels 14 + 2, half a scale band 5, then 1.
  const Rect view = layout.views[0].view.rect;
  // From the left: bar 2, title 20 + 2, labels 70 + 2, half a scale 5, then 1, which makes 102;
  // the right side mirrors it down to 398.
  EXPECT_EQ(view, (Rect{2 + 22 + 72 + 5 + 1, 22 + 16 + 5 + 1, 500 - 2 - 22 - 72 - 5 - 1, 300 - 22 - 16 - 5 - 1}));
  EXPECT_EQ(layout.Single(SingleWindow::kXTopTitle).rect, (Rect{view.left, 0, view.right, 22}));
  EXPECT_EQ(layout.Single(SingleWindow::kXBottomLabels).rect, (Rect{view.left, 278 - 14, view.right, 278}));
  const SViewLayout& v = layout.views[0];
  EXPECT_EQ(v.Frame(FrameWindow::kYLeftLabels).rect, (Rect{24, view.top, 94, view.bottom}));
  // The label strip ends at 94 and the gap of 2 follows. The scale then runs over the plot's left
  // edge at 102.
  EXPECT_EQ(v.Frame(FrameWindow::kYLeftScale).rect, (Rect{96, view.top, 106, view.bottom}));
  EXPECT_EQ(v.Frame(FrameWindow::kXBottomScale).rect, (Rect{view.left, view.bottom - 5, view.right, view.bottom + 6}));
  EXPECT_TRUE(v.Frame(FrameWindow::kYRightScale).shown);
  // The shown sums have no say over the z windows; those need a waterfall bit and a z placement.
  EXPECT_FALSE(v.Frame(FrameWindow::kZLeftTitle).shown);
}

TEST(GraphLayoutTest, ThreeViewsGetRoundedTopsAndTruncatedHeights) {
  SGraphLayoutSettings s = Bare();
  s.viewMask = 0b1010'0001;  // views 1, 6 and 8
  // Metrics of zero will do, since no title or axis part is shown that would take a band.
  const SGraphLayout layout = ComputeGraphLayout({0, 0, 400, 300}, s, {});
  // Between rows 1 and 299 with a gap band of 6: share 286 / 3 = 95.33.
  EXPECT_EQ(layout.views[0].view.rect, (Rect{3, 1, 397, 96}));
  // Second row: 1 + 101.33 rounds to 102, and the height is 95, the truncated share.
  EXPECT_EQ(layout.views[5].view.rect, (Rect{3, 102, 397, 197}));
  // Third row: 1 + 202.67 rounds to 204, so the last view ends exactly on the lower limit.
  EXPECT_EQ(layout.views[7].view.rect, (Rect{3, 204, 397, 299}));
  for (int v : {1, 2, 3, 4, 6}) EXPECT_FALSE(layout.views[v].view.placed) << v;
}

TEST(GraphLayoutTest, NoViewsPlacesOnlyTheSingleWindows) {
  SGraphLayoutSettings s = Bare();
  // With no bit set the view loop never computes a row, so the count of 0 is never divided by.
  s.viewMask = 0;
  const SGraphLayout layout = ComputeGraphLayout({0, 0, 400, 300}, s, {20, 400, 24, 70, 14});
  // The title is switched off in Bare, yet it is placed: a rectangle doesn't mean the window is
  // shown.
  EXPECT_TRUE(layout.Single(SingleWindow::kTitle).placed);
  for (const SViewLayout& view : layout.views) EXPECT_FALSE(view.view.placed);
}

// A waterfall in view 1, with a label width of 71 and a plot width of 601.
SGraphLayoutSettings Waterfall(double depthX) {
  SGraphLayoutSettings s = Bare();
  s.waterfallViews = 1;
  s.depthX = depthX;
  s.depthY = 0.5;
  // Placement fields, not shown sums: the waterfall layout reserves its x bands from these.
  s.xTitleSide = kSideTop | kSideBottom;
  s.zScaleSide = s.zLabelSide = s.zTitleSide = kSideZLeft;
  return s;
}
constexpr SLayoutMetrics kWaterfallMetrics{20, 400, 24, 71, 14};
// 81 is 2 + 2 + 71 + 5 + 1, and 682 is 798 - 2 - 35 - 2 - 71 - 5 - 1. The width of 601 is odd so
// that half of it has to be rounded.
constexpr Rect kWaterfallClient{0, 0, 798, 400};  // PL 81, PR 682

TEST(GraphLayoutTest, WaterfallDepthPlacesTheXWindowsOnTheFrontAndBackPlanes) {
  SGraphLayout layout = ComputeGraphLayout(kWaterfallClient, Waterfall(0.5), kWaterfallMetrics);
  ASSERT_TRUE(layout.waterfall);
  const Rect view = layout.views[0].view.rect;
  EXPECT_EQ(view.left, 81);
  EXPECT_EQ(view.right, 682);
  const Rect bottomTitle = layout.Single(SingleWindow::kXBottomTitle).rect;
  const Rect topTitle = layout.Single(SingleWindow::kXTopTitle).rect;
  EXPECT_EQ(bottomTitle.left, 81);
  // 601 x 0.5 = 300.5 rounds up to 301.
  EXPECT_EQ(bottomTitle.right, 81 + 301);
  EXPECT_EQ(topTitle.left, 682 - 301);
  EXPECT_EQ(topTitle.right, 682);
  EXPECT_TRUE(layout.views[0].Frame(FrameWindow::kZLeftScale).shown);
  EXPECT_FALSE(layout.views[0].Frame(FrameWindow::kZRightScale).shown);

  layout = ComputeGraphLayout(kWaterfallClient, Waterfall(-0.5), kWaterfallMetrics);
  // A negative depth keeps the plane's width but moves the upper plane to the left edge.
  EXPECT_EQ(layout.Single(SingleWindow::kXTopTitle).rect.left, 81);
  EXPECT_EQ(layout.Single(SingleWindow::kXTopTitle).rect.right, 81 + 301);
}

TEST(GraphLayoutTest, WaterfallKeepsHalfALabelWidthRightAndReservesYBands) {
  const SGraphLayout layout = ComputeGraphLayout(kWaterfallClient, Waterfall(0.5), kWaterfallMetrics);
  const SViewLayout& v = layout.views[0];
  // No right y title: 35 pixels (LW/2) stay before the right labels.
  EXPECT_EQ(v.Frame(FrameWindow::kYRightLabels).rect.right, 798 - 2 - 35);
  EXPECT_EQ(v.Frame(FrameWindow::kYRightTitle).rect.left, 798 - 2 - 35);
  // No y label or scale placement, yet their bands are there.
  EXPECT_EQ(v.Frame(FrameWindow::kYLeftLabels).rect.left, 2);
  EXPECT_EQ(v.Frame(FrameWindow::kYLeftScale).rect, (Rect{75, v.Frame(FrameWindow::kYLeftScale).rect.top, 85,
                                                         v.Frame(FrameWindow::kYLeftScale).rect.bottom}));
  // Front plane rows for the left y windows, back plane rows for the right ones.
  const Rect view = v.view.rect;
  // Whole-number form of rounding half the height: the view runs from 21 to 377, so 356 gives 178.
  const int dv = (view.bottom - view.top + 1) / 2;
  EXPECT_EQ(v.Frame(FrameWindow::kYLeftLabels).rect.top, view.bottom - dv);
  EXPECT_EQ(v.Frame(FrameWindow::kYRightLabels).rect.bottom, view.top + dv);
  // The z windows begin where the upper plane ends, at 21 + 178 = 199.
  EXPECT_EQ(v.Frame(FrameWindow::kZLeftScale).rect.top, view.top + dv);
}

}  // namespace
