/*
 * Checks how graph settings reach the decorations: scales, labels, grids, segments, markers and
 * the cursors of a view. Each test fills a settings record, runs one or more Apply functions on a
 * bare or fake object and reads the result back through its getters. The default full ranges are 0
 * to 20 for x, -1 to 1 for y and 0 to 10 for z, so an expected limit also tells which axis an
 * object took.
 */
#include "graph/settings_to_decorations.h"

#include <gtest/gtest.h>

#include "graph/fake_settings_targets.h"

namespace {

// One row of the placement table. The side fields are bit masks: 2 and 8 ask for the left and
// right scale of y, 1 for the top scale of x, 16 and 32 for the left and right scale of z, so a
// ySide of 10 asks for both y scales.
struct ScaleCase {
  const char* name;
  int rotation;
  int object;  // index in the view's scales: y l, y r, x top, x bottom, z l, z r
  int32_t xSide, ySide, zSide;
  double depthX;
  bool visible;
  int anchor;  // checked when visible
  double min, max;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class ApplyScaleCases : public testing::TestWithParam<ScaleCase> {};

TEST_P(ApplyScaleCases, PlacementAfterTheTurn) {
  const ScaleCase& c = GetParam();
  SSPGraphSettings s(true);
  s.SetDefaultAppearance();
  s.m_nRotation = c.rotation;
  const int32_t sides[] = {c.xSide, c.ySide, c.zSide};
  for (size_t axis = 0; axis < kAxisCount; ++axis) s.m_appearance.m_axes[axis].nScaleSide = sides[axis];
  s.m_dDepthX = c.depthX;
  s.m_appearance.m_axes[kAxisY].nSubTicks = -3;
  FakeViewObjects view;
  CScale& scale = *view.scales[c.object];
  ApplyScale(s, scale);
  EXPECT_EQ(scale.IsVisible(), c.visible);
  // Rows that expect a hidden scale stop here, so their zero anchor and range are only fillers.
  if (!c.visible) return;
  EXPECT_EQ(scale.GetAnchor(), c.anchor);
  EXPECT_EQ(scale.GetMinimum(), c.min);
  EXPECT_EQ(scale.GetMaximum(), c.max);
  EXPECT_EQ(scale.GetRotation(), c.rotation);
  EXPECT_EQ(scale.GetMajorLength(), 7);
  EXPECT_EQ(scale.GetPen(), s.m_appearance.m_scales.pen);
}

// At 90 degrees the scales swap axes: the left one stands above and is shown by bit 1 of xSide
// with the x range 0 to 20, while the top one stands right and needs bit 8 of ySide, which the
// value 2 lacks. At 45 degrees the scale stays hidden although all three masks are set.
const ScaleCase kScaleCases[] = {
    {"LeftShownByY", 0, 0, 5, 10, 0, 0.5, true, 8, -1, 1},
    {"LeftHiddenWhenYIsRightOnly", 0, 0, 5, 8, 0, 0.5, false, 0, 0, 0},
    {"TopShownByX", 0, 2, 1, 0, 0, 0.5, true, 1, 0, 20},
    {"TurnedLeftStandsAboveAndTakesX", 90, 0, 1, 0, 0, 0.5, true, 8, 0, 20},
    {"TurnedTopStandsRight", 90, 2, 5, 2, 0, 0.5, false, 0, 0, 0},
    {"OddRotationHidesAll", 45, 3, 5, 10, 48, 0.5, false, 0, 0, 0},
    {"ZLeftDepthAhead", 0, 4, 5, 10, 16, 0.5, true, 9, 0, 10},
    {"ZRightDepthBehind", 180, 5, 5, 10, 32, -0.5, true, 10, 0, 10},
    {"ZOff", 0, 4, 5, 10, 32, 0.5, false, 0, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sides, ApplyScaleCases, testing::ValuesIn(kScaleCases),
                         [](const testing::TestParamInfo<ScaleCase>& c) { return c.param.name; });

// A record with pending changes passes its ticks on, with -3 subdivisions turned into 0. A record
// without changes leaves the scale as constructed, still hidden and with 2 subdivisions.
TEST(ApplyScale, NegativeSubTicksCountAsNoneAndTheGateHolds) {
  SSPGraphSettings s(true);
  s.SetDefaultAppearance();
  s.m_appearance.m_axes[kAxisY].nSubTicks = -3;
  s.m_axes[kAxisY].majorTicks.SetValues(-1, 1, {0.5});
  CScale scale(SScaleSettings{.side = 2});
  ApplyScale(s, scale);
  EXPECT_EQ(scale.GetSubdivisions(), 0);
  EXPECT_EQ(scale.MajorTicks().values, std::vector<double>{0.5});

  SSPGraphSettings quiet(true);  // nothing changed: nothing applied
  CScale untouched(SScaleSettings{.side = 2});
  ApplyScale(quiet, untouched);
  EXPECT_FALSE(untouched.IsVisible());
  EXPECT_EQ(untouched.GetSubdivisions(), 2);
}

// The anchor joins two choices. Inversion picks 4 instead of 8; the other bit is 1 when the depth
// is negative and the axis inverted, or when neither holds, and otherwise 2. So -0.5 gives 4 + 1 =
// 5 with inversion and 8 + 2 = 10 without. A depth of 0 counts as not negative.
TEST(ApplyLabels, ZAnchorFollowsDepthAndInversion) {
  const struct {
    double depthX;
    bool inverted;
    int anchor;
  } cases[] = {{-0.5, true, 5}, {-0.5, false, 10}, {0, false, 9}, {0.5, true, 6}};
  for (const auto& c : cases) {
    SSPGraphSettings s(true);
    s.SetDefaultAppearance();
    s.m_appearance.m_axes[kAxisZ].nLabelSide = 16;
    s.m_dDepthX = c.depthX;
    s.m_axes[kAxisZ].range.bInverted = c.inverted;
    CLabel label(-1, 1, -1, 0.2, {}, 0, 0, 16, L"");
    ApplyLabels(s, label);
    EXPECT_TRUE(label.IsVisible());
    EXPECT_EQ(label.GetAnchor(), c.anchor) << c.depthX << c.inverted;
  }
}

// The pending changes outlive each ApplyLabels call, so one record serves all the steps, and plain
// field writes between them are picked up by the next call.
TEST(ApplyLabels, PlacementUnitsAndRange) {
  SSPGraphSettings s(true);
  s.SetDefaultAppearance();
  s.m_axes[kAxisY].strUnit = L"Pa";
  s.m_axes[kAxisY].range.strFormat = L"%0.3f";
  s.m_appearance.m_labels.colors.screen = 0x42;
  CLabel left(-1, 1, -1, 0.2, {}, 0, 0, 2, L"");
  ApplyLabels(s, left);
  EXPECT_TRUE(left.IsVisible());
  EXPECT_EQ(left.GetFormat(), L"%0.3f");
  EXPECT_EQ(left.GetMinimum(), -1);

  s.m_appearance.m_axes[kAxisY].bUnit = 0;
  s.m_nRotation = 90;  // the left strip stands above and labels x
  CLabel turned(-1, 1, -1, 0.2, {}, 0, 0, 2, L"");
  ApplyLabels(s, turned);
  EXPECT_TRUE(turned.IsVisible());
  EXPECT_EQ(turned.GetMaximum(), 20);

  s.m_appearance.m_axes[kAxisX].nLabelSide = 4;  // any placement shows labels, whatever side bits it has
  CLabel placementOnly(-1, 1, -1, 0.2, {}, 0, 0, 2, L"");
  ApplyLabels(s, placementOnly);
  EXPECT_TRUE(placementOnly.IsVisible());

  s.m_appearance.m_axes[kAxisX].nLabelSide = 0;
  ApplyLabels(s, placementOnly);
  EXPECT_FALSE(placementOnly.IsVisible());
  s.m_nRotation = 45;
  s.m_appearance.m_axes[kAxisX].nLabelSide = s.m_appearance.m_axes[kAxisY].nLabelSide = 5;
  CLabel odd(-1, 1, -1, 0.2, {}, 0, 0, 2, L"");
  // Made visible first, otherwise the check could pass without ApplyLabels touching the strip.
  odd.SetVisible(true);
  ApplyLabels(s, odd);
  EXPECT_FALSE(odd.IsVisible());
}

// The grid's side decides which mask bits concern it. Unturned, side 2 shows nothing for mask 4
// alone, while side 4 shows switch 32 for mask 8 alone. At 90 degrees side 4 answers to mask 1, as
// side 2 does unturned. An odd rotation does not hide a grid, unlike a scale or label.
TEST(ApplyGrid, MaskBitsChooseLines) {
  const struct {
    int rotation;
    uint32_t side;
    int32_t mask;
    bool visible;
    int anchor, switches;
  } cases[] = {
      {0, 2, 15, true, 1, 48},  {0, 2, 4, false, 0, 0},  {0, 2, 1, true, 1, 16},   {0, 4, 8, true, 8, 32},
      {0, 4, 2, true, 8, 16},   {0, 4, 5, false, 0, 0},  {0, 16, 15, false, 0, 0}, {90, 4, 1, true, 1, 16},
      {45, 2, 2, true, 8, 16},
  };
  for (const auto& c : cases) {
    SSPGraphSettings s(true);
    s.SetDefaultAppearance();
    s.m_nRotation = c.rotation;
    s.m_appearance.m_grid.nMask = c.mask;
    CGrid grid(-1, 1, -1, 0.2, c.side, {}, 0);
    // Cleared so that the expected switches can only come from ApplyGrid.
    grid.SetSwitches(0);
    ApplyGrid(s, grid);
    EXPECT_EQ(grid.IsVisible(), c.visible) << c.rotation << " " << c.side << " " << c.mask;
    if (!c.visible) continue;
    EXPECT_EQ(grid.GetAnchor(), c.anchor) << c.side << " " << c.mask;
    EXPECT_EQ(grid.GetSwitches(), c.switches) << c.side << " " << c.mask;
    EXPECT_EQ(grid.GetPen(), s.m_appearance.m_grid.pen);
  }
}

TEST(ApplyMarks, SegmentsTurnMarkersDoNot) {
  SSPGraphSettings s(true);
  s.SetDefaultAppearance();
  // Writing the fields directly sets no change bits, so both groups are marked by hand.
  s.MarkChanged(kChangedSegments | kChangedMarkers);
  s.m_appearance.m_segments.bShown = s.m_appearance.m_markers.bShown = 1;
  s.m_appearance.m_segments.bLanes = 0;
  s.m_nRotation = 90;
  s.SetVisibleRange(kAxisX, {5, 20});
  s.m_appearance.m_markers.font.height = 90;
  CSegments segments(-1, 1, -1, 1, {}, 0, 0, true, 20);
  CMarkers markers(-1, 1, -1, 1, {}, 0, 0, 10);
  ApplySegments(s, segments);
  ApplyMarkers(s, markers);
  EXPECT_TRUE(segments.IsVisible());
  EXPECT_FALSE(segments.GetLaneMode());
  EXPECT_EQ(segments.GetRotation(), 90);
  EXPECT_EQ(segments.X().RangeMax(), 20);
  EXPECT_EQ(segments.X().GetMin(), 0);  // the zoom comes from the graph's view
  EXPECT_TRUE(markers.IsVisible());
  EXPECT_EQ(markers.GetRotation(), 0);
  EXPECT_EQ(markers.GetFont().height, 90);
  EXPECT_EQ(markers.Y().RangeMin(), -1);

  s.m_appearance.m_markers.bShown = 0;
  ApplyMarkers(s, markers);
  EXPECT_FALSE(markers.IsVisible());
}

TEST(ApplyCursors, ViewTakesCursorsRangesAndOptions) {
  SSPGraphSettings s(true);
  s.SetDefaultAppearance();
  s.m_bCursor1 = 1;
  s.m_nCursorStyle = 7;
  s.m_bCursorOption = 1;
  s.m_axes[kAxisX].strUnit = L"s";
  s.m_appearance.m_axes[kAxisY].bUnit = 0;
  s.m_axes[kAxisY].strUnit = L"V";
  s.m_axes[kAxisY].range.bInverted = true;
  s.m_nCursorClamp = 0;
  s.m_bCursorValues = 0;
  s.m_nSelectMode = 2;
  s.m_bXLogarithmic = true;
  s.m_nPlayCursorStyle = 3;
  s.m_nMirror = 2;
  s.SetVisibleRange(kAxisZ, {0, 4});
  FakePlotView view;
  // The second cursor is put into a drag on purpose: the settings enable just the first, and
  // switching the second off has to end its drag. Without the assertion that the drag began, the
  // idle check after ApplyCursors could pass for nothing.
  view.pair.Enable(true, true);
  view.pair.BeginDrag(2);
  ASSERT_NE(view.pair.Second().GetDragMode(), CCursor::kIdle);
  ApplyCursors(s, view);
  EXPECT_EQ(view.pair.Second().GetDragMode(), CCursor::kIdle);  // disabled, it left its drag
  EXPECT_EQ(view.pair.GetStyle(), 7);
  CCursor& cursor = view.pair.Second();
  EXPECT_EQ(cursor.GetXUnit(), L"s");
  EXPECT_EQ(cursor.GetYUnit(), L"");
  EXPECT_EQ(cursor.GetPlacement(), 4 | 1);
  EXPECT_EQ(cursor.GetClampMode(), 0);
  EXPECT_EQ(cursor.GetScreenNormalColor(), s.m_crCursor);
  EXPECT_EQ(cursor.GetScreenActiveColor(), platform::Rgb(128, 0, 0));
  EXPECT_FALSE(view.valueTips);
  EXPECT_EQ(view.selectMode, 2);
  EXPECT_TRUE(view.logarithmicX);
  EXPECT_EQ(view.playState, 3);
  EXPECT_EQ(view.playColor, platform::Rgb(0, 128, 0));
  EXPECT_EQ(view.mirror, 2);
  EXPECT_EQ(view.rotation, 0);
  EXPECT_EQ(view.background, 0u);
  EXPECT_EQ(view.coordinates.Z().RangeMax(), 10);
  EXPECT_EQ(view.coordinates.Z().GetMax(), 10);  // the zoom comes from the graph's view
  EXPECT_EQ(view.coordinates.X().RangeMax(), 20);
  EXPECT_EQ(view.coordinates.GetRangeMode(), RangeMode::kNormal);
}

}  // namespace
