#include "graph/graph_settings_applier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "graph/fake_settings_targets.h"
#include "graph/scale.h"
#include "graph/spectrogram.h"
#include "graph/spectrogram_palette.h"
#include "graph/spectrum_data_set.h"
#include "graph/wave_data_set.h"
#include "graph/wave_function.h"
#include "graph/xy_data_set.h"
#include "graph/xy_function.h"

namespace {

class GraphSettingsApplier : public testing::Test {
 protected:
  GraphSettingsApplier() { applier.CreateSettings(); }
  SSPGraphSettings& Settings() { return *applier.GetSettings(); }
  // Commits an edit made by the function and returns the current record.
  template <typename Edit>
  SSPGraphSettings& Commit(Edit edit) {
    edit(*applier.GetEditSettings());
    applier.CommitSettings(1);
    return Settings();
  }

  FakeGraph graph;
  CGraphSettingsApplier applier{graph, graph.view};
};

TEST_F(GraphSettingsApplier, EditCopyStaysUntilACommitWithApply) {
  SSPGraphSettings* edit = applier.GetEditSettings();
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(edit, applier.GetSettings());
  edit->m_strTitle = L"new";
  applier.CommitSettings(0);
  EXPECT_EQ(Settings().m_strTitle, L"");
  EXPECT_EQ(applier.GetEditSettings(), edit);  // handed out again, with the change
  EXPECT_EQ(edit->m_strTitle, L"new");
  EXPECT_EQ(graph.focus, 0);

  applier.CommitSettings(1);
  EXPECT_EQ(Settings().m_strTitle, L"new");
  EXPECT_FALSE(applier.HasEditSettings());
  EXPECT_EQ(graph.focus, 1);
  EXPECT_EQ(graph.layouts, 0);  // the assignment replaced the defaults' groups
}

TEST_F(GraphSettingsApplier, CommitWithoutEditCopyAppliesTheDefaultsGroups) {
  applier.CommitSettings(1);
  EXPECT_EQ(graph.layouts, 1);
  EXPECT_EQ(graph.graphInvalidations, 1);
  EXPECT_FALSE(Settings().TestChanged(kChangedLayout | kChangedRepaint, false));
  EXPECT_TRUE(Settings().TestChanged(kChangedScales, false));  // only those two are cleared
  EXPECT_TRUE(graph.views[0].scales[0]->IsVisible());
  EXPECT_EQ(graph.views[0].plot.invalidations, 1);
  EXPECT_EQ(graph.views[1].plot.invalidations, 0);
}

TEST_F(GraphSettingsApplier, SyncCopiesEitherWay) {
  applier.SyncSettings(1);  // no edit copy: nothing
  SSPGraphSettings* edit = applier.GetEditSettings();
  edit->m_nViewGap = 9;
  applier.SyncSettings(0);
  EXPECT_EQ(edit->m_nViewGap, 5);
  edit->m_nViewGap = 9;
  applier.SyncSettings(1);
  EXPECT_EQ(Settings().m_nViewGap, 9);
  EXPECT_EQ(Settings().ChangeBits(), kChangedAny | kChangedLayout);
}

TEST_F(GraphSettingsApplier, NothingBeforeTheSettingsExist) {
  CGraphSettingsApplier bare(graph, graph.view);
  EXPECT_EQ(bare.GetEditSettings(), nullptr);
  bare.ApplySettings();
  bare.CommitSettings(1);
  bare.SyncSettings(1);
  EXPECT_EQ(graph.focus, 0);
}

// Every shown view takes the settings, also one after a view left out;
// a view left out takes none.
TEST_F(GraphSettingsApplier, EveryShownViewTakesTheSettings) {
  for (int32_t mask : {5, 2}) {
    SCOPED_TRACE(mask);
    FakeGraph fresh;
    CGraphSettingsApplier shown(fresh, fresh.view);
    shown.CreateSettings();
    SSPGraphSettings& edit = *shown.GetEditSettings();
    edit.m_nViewMask = mask;
    edit.m_appearance.m_frameBack.screen = 0x10;
    edit.m_appearance.m_viewBack.screen = 0x20;
    edit.m_bCursor1 = 1;
    edit.m_appearance.m_axes[kAxisY].nSubTicks = 4;
    shown.CommitSettings(1);
    std::vector<FakeGraph::Frame> frames;
    for (int v = 0; v < 3; ++v) {
      const bool bShown = (mask >> v & 1) != 0;
      EXPECT_EQ(fresh.views[v].plot.background, bShown ? 0x20u : kUntouched) << v;
      EXPECT_EQ(fresh.views[v].plot.rotation, bShown ? 0 : -1) << v;  // the cursors' part
      EXPECT_EQ(fresh.views[v].scales[0]->IsVisible(), bShown) << v;
      if (bShown) frames.push_back({v, 0x10, 0xFFFFFF, 0x10});
    }
    frames.push_back({-1, 0x10, 0xFFFFFF, 0x10});
    EXPECT_EQ(fresh.frames, frames);
  }
}

TEST_F(GraphSettingsApplier, AViewShownLaterGetsWhatTheFirstHas) {
  Commit([](SSPGraphSettings& s) {
    s.m_nViewMask = 1;
    s.m_appearance.m_grid.nMask = 3;  // major lines at both ticks
    s.m_appearance.m_axes[kAxisY].nSubTicks = 4;
    s.m_appearance.m_axes[kAxisY].bUnit = 1;
    s.m_appearance.m_segments.bShown = 1;
    s.m_appearance.m_markers.bShown = 1;
    s.m_nRotation = 90;
  });
  ASSERT_TRUE(graph.views[0].scales[0]->IsVisible());
  ASSERT_FALSE(graph.views[1].scales[0]->IsVisible());
  Commit([](SSPGraphSettings& s) { s.m_nViewMask = 3; });  // nothing else changes
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(graph.views[v].scales[0]->IsVisible());
    EXPECT_TRUE(graph.views[v].labels[0]->IsVisible());
    EXPECT_TRUE(graph.views[v].grids[0]->IsVisible());
    EXPECT_TRUE(graph.views[v].grids[1]->IsVisible());
    EXPECT_TRUE(graph.views[v].segments.IsVisible());
    EXPECT_TRUE(graph.views[v].markers.IsVisible());
    EXPECT_EQ(graph.views[v].plot.rotation, 90);  // the cursors' part
  }
}

TEST_F(GraphSettingsApplier, FrameBackgroundsOnlyWhenTheyChanged) {
  graph.activeView = 1;
  applier.ApplySettings();  // the defaults do not mark the frames
  EXPECT_TRUE(graph.frames.empty());
  EXPECT_EQ(graph.graphInvalidations, 0);
  Commit([](SSPGraphSettings& s) {
    s.m_nViewMask = 3;
    s.m_appearance.m_frameBack.print = 0x30;
  });
  const std::vector<FakeGraph::Frame> frames = {
      {0, 0, 0x30, 0}, {1, 0, 0x30, 0x0000FF}, {-1, 0, 0x30, 0}};  // view 2 active: its bars coloured
  EXPECT_EQ(graph.frames, frames);
  EXPECT_EQ(graph.graphInvalidations, 1);
}

TEST_F(GraphSettingsApplier, TitlesFollowTheRotation) {
  Commit([](SSPGraphSettings& s) {
    s.m_appearance.m_title.bShown = 1;
    s.m_strTitle = L"one line";
    s.m_axes[kAxisX].strTitle = L"time";
    s.m_axes[kAxisY].strTitle = L"level";
    s.m_nRotation = 90;
    s.m_appearance.m_axes[kAxisZ].nTitleSide = 0;
  });
  EXPECT_TRUE(graph.title.IsVisible());
  EXPECT_EQ(graph.title.GetLineCount(), 1);
  EXPECT_EQ(graph.xTitle.SplitLines(), std::vector<std::wstring>{L"level"});
  EXPECT_EQ(graph.yTitle.SplitLines(), std::vector<std::wstring>{L"time"});
  EXPECT_FALSE(graph.zTitle.IsVisible());
  EXPECT_EQ(graph.zTitle.SplitLines(), std::vector<std::wstring>{L"sample z title"});  // hidden keeps its text

  // A visible title that changes its line count relays out by itself.
  const int layouts = graph.layouts;
  Commit([](SSPGraphSettings& s) { s.m_strTitle = L"two\nlines"; });
  EXPECT_EQ(graph.layouts, layouts + 1);
  Commit([](SSPGraphSettings& s) { s.m_strTitle = L"two\nlines, longer"; });
  EXPECT_EQ(graph.layouts, layouts + 1);
}

// A graph with an x/y plot Y0 in view 1, a wave plot Y1 in view 2 and a
// spectrogram Y2 in view 1.
class GraphSettingsPlots : public GraphSettingsApplier {
 protected:
  GraphSettingsPlots() {
    graph.sets = {&xySet, &waveSet, &specSet};
    graph.functions = {&xy, &wave, &spectrogram};
    Settings().m_functions.push_back(std::make_unique<SSPXYFunctionParams>(L"Y0", 1));
    Settings().m_functions.push_back(std::make_unique<SSPWaveFunctionParams>(L"Y1", 2));
    Settings().m_functions.push_back(std::make_unique<SSPSpectrogramParams>(L"Y2", 1));
    Settings().m_nViewMask = 3;
  }

  CXYDataSet xySet{L"Y0", nullptr, nullptr, 4, true};
  CWaveDataSet waveSet{L"y1", nullptr, 64, 64, false, true};
  CSpecDataSet specSet{L"Y2", nullptr, nullptr, 8, 8, 16, false};
  CXYFunction xy{L"Y0", &xySet, 0, 1, 0, 1, 0, 0, 0, 0, 0, true};
  CWaveFunction wave{L"Y1", &waveSet, -1, 1, 0, 0, 0, true};
  CSpecPalette palette;
  CSpectrogram spectrogram{L"Y2", &specSet, 0, &palette, 0, false};
};

TEST_F(GraphSettingsPlots, PlotsGoToTheirViewsPicturesBeneath) {
  graph.views[3].plot.AddObject(&xy, true);  // wherever it was before goes
  Commit([](SSPGraphSettings& s) {
    s.m_nRotation = 180;
    s.SetVisibleRange(kAxisZ, {-90, -10});
    auto* colours = dynamic_cast<SSPSpectrogramParams*>(s.m_functions[2].get());
    colours->m_nColors = 2;
    colours->m_nOption = 6;
    auto* waveRecord = dynamic_cast<SSPWaveFunctionParams*>(s.m_functions[1].get());
    waveRecord->m_bWrap = true;
    waveRecord->m_bActive = true;
  });
  EXPECT_EQ(graph.views[0].plot.objects, (std::vector<CGraphObject*>{&spectrogram, &xy}));
  EXPECT_EQ(graph.views[1].plot.objects, std::vector<CGraphObject*>{&wave});
  EXPECT_TRUE(graph.views[3].plot.objects.empty());
  EXPECT_TRUE(applier.ShowsSpectrogram(0));
  EXPECT_FALSE(applier.ShowsSpectrogram(1));
  EXPECT_TRUE(graph.views[0].plot.directPaint);
  EXPECT_FALSE(graph.views[1].plot.directPaint);
  EXPECT_TRUE(xy.IsVisible());
  EXPECT_EQ(xy.GetRotation(), 180);
  EXPECT_EQ(xySet.X().RangeMax(), 20);
  EXPECT_EQ(palette.GetColorCount(), 2);
  EXPECT_EQ(palette.GetLow(), -90);
  EXPECT_EQ(spectrogram.GetSettingsWord(), 6);
  EXPECT_TRUE(waveSet.IsActive());  // found by name without regard to case

  // A second application does not add the plots twice.
  applier.ApplySettings();
  EXPECT_EQ(graph.views[0].plot.objects.size(), 2u);
}

// The plots take only the full ranges; the visible ones go to the graph's
// view, at every application (a new plot then shows the zoom) and last.
TEST_F(GraphSettingsPlots, TheZoomGoesToTheViewAtEveryApplication) {
  Commit([](SSPGraphSettings& s) {
    s.m_axes[kAxisX].range = {0.0, 8.0, false, {}};
    s.SetVisibleRange(kAxisX, {2.0, 5.0});
    s.SetVisibleRange(kAxisY, {-0.5, 1.0});
  });
  EXPECT_EQ(xySet.X().RangeMax(), 8);
  EXPECT_EQ(xySet.X().GetMax(), 8);  // not zoomed by the settings themselves
  const std::vector<SVisible> zoom{
      {AxisBit(kAxisX), 2.0, 5.0}, {AxisBit(kAxisY), -0.5, 1.0}, {AxisBit(kAxisZ), 0.0, 10.0}};
  EXPECT_EQ(graph.Visible(), zoom);
  graph.Visible().clear();
  Commit([](SSPGraphSettings& s) { s.m_strTitle = L"no range changed"; });
  EXPECT_EQ(graph.Visible(), zoom);
}

// A commit that asks for a zoom and nothing else hands the view that axis
// and redoes only what follows a zoom: ticks, decoration ranges and the
// spectrogram's palette; the plots are not put into their views again.
TEST_F(GraphSettingsPlots, ACommitThatOnlyZoomsOnlyZooms) {
  applier.CommitSettings(1);  // the defaults: plots in their views, decorations shown
  graph.Visible().clear();
  graph.views[0].plot.objects.clear();
  Commit([](SSPGraphSettings& s) {
    s.SetVisibleRange(kAxisX, {4.0, 8.0});
    s.SetVisibleRange(kAxisZ, {-60.0, -20.0});
  });
  EXPECT_EQ(graph.Visible(), (std::vector<SVisible>{{AxisBit(kAxisX), 4.0, 8.0}, {AxisBit(kAxisZ), -60.0, -20.0}}));
  EXPECT_TRUE(graph.views[0].plot.objects.empty());
  EXPECT_DOUBLE_EQ(graph.views[0].scales[3]->GetMinimum(), 4.0);  // the bottom scale
  EXPECT_DOUBLE_EQ(graph.xBottom.GetMaximum(), 8.0);
  EXPECT_EQ(graph.xBottom.GetFormat(), L"%0.1f");  // the labels of the new step
  EXPECT_EQ(palette.GetLow(), -60);
  EXPECT_EQ(Settings().GetVisibleRange(kAxisX), (SViewRange{4.0, 8.0}));  // read from the view now
}

// A shell's copy taken before the user zooms differs from the zoomed
// record in nothing the zoom changed: its commit changes no range and
// keeps the zoom.
TEST_F(GraphSettingsPlots, ACopyTakenBeforeAZoomCommitsOnlyItsOwnChange) {
  applier.CommitSettings(1);
  SSPGraphSettings* copy = applier.GetEditSettings();
  graph.view.SetView({SViewRange{4.0, 8.0}});  // the graph's view, meanwhile
  copy->m_axes[kAxisX].strTitle = L"time";
  applier.CommitSettings(1);
  EXPECT_FALSE(Settings().TestChanged(kChangedRanges | kChangedZoom, false));
  EXPECT_EQ(Settings().GetVisibleRange(kAxisX), (SViewRange{4.0, 8.0}));
  EXPECT_EQ(graph.xBottom.GetFormat(), L"%0.1f");
}

// A view that leaves the overview hands over the rectangle the user moved:
// its x and y are the zoom, over what the record asks for, and z stays as
// asked, all in one walk over the objects.
TEST_F(GraphSettingsPlots, TheRectangleOfAnOverviewLeftIsTheZoom) {
  Commit([](SSPGraphSettings& s) { s.m_bOverview = true; });
  graph.views[1].plot.overviewZoom = {SViewRange{3.0, 4.0}, SViewRange{-0.5, 0.5}, std::nullopt};
  graph.Visible().clear();
  Commit([](SSPGraphSettings& s) {
    s.m_bOverview = false;
    s.SetVisibleRange(kAxisX, {1.0, 2.0});
    s.SetVisibleRange(kAxisZ, {2.0, 8.0});
  });
  EXPECT_EQ(graph.Visible(), (std::vector<SVisible>{
                                 {AxisBit(kAxisX), 3.0, 4.0}, {AxisBit(kAxisY), -0.5, 0.5}, {AxisBit(kAxisZ), 2.0, 8.0}}));
  EXPECT_EQ(Settings().GetVisibleRange(kAxisX), (SViewRange{3.0, 4.0}));
  EXPECT_EQ(graph.views[1].plot.coordinates.GetRangeMode(), RangeMode::kNormal);
}

TEST_F(GraphSettingsPlots, ViewsOutOfRangeShowThePlotNowhere) {
  Commit([](SSPGraphSettings& s) {
    s.m_functions[0]->m_nView = 0;
    s.m_functions[1]->m_nView = 9;
    s.m_functions[2]->m_nView = -4;
    s.m_functions.push_back(std::make_unique<SSPScatterFunctionParams>(L"Y7", 1));  // no such plot
    s.m_functions.push_back(nullptr);
  });
  for (const FakeViewObjects& view : graph.views) EXPECT_TRUE(view.plot.objects.empty());
}

TEST_F(GraphSettingsPlots, CursorsFollowTheChosenDataSet) {
  Commit([](SSPGraphSettings& s) { s.m_nCursorDataSet = 0; });
  EXPECT_EQ(graph.views[0].plot.pair.First().GetDataSet(), &xySet);
  EXPECT_EQ(graph.views[0].plot.pair.Second().GetDataSet(), &xySet);
  EXPECT_EQ(graph.views[1].plot.pair.First().GetDataSet(), nullptr);

  Commit([](SSPGraphSettings& s) { s.m_nCursorDataSet = 7; });  // only three sets: nothing changes
  EXPECT_EQ(graph.views[0].plot.pair.First().GetDataSet(), &xySet);

  Commit([](SSPGraphSettings& s) { s.m_nCursorDataSet = 1; });  // a wave set has no points
  EXPECT_EQ(graph.views[1].plot.pair.First().GetDataSet(), nullptr);
  EXPECT_EQ(graph.views[0].plot.pair.First().GetDataSet(), &xySet);

  Commit([](SSPGraphSettings& s) { s.m_nCursorDataSet = -1; });
  EXPECT_EQ(graph.views[0].plot.pair.First().GetDataSet(), nullptr);
}


// A change of one group of fields, and the bits of that group.
struct GroupCase {
  const char* name;
  std::function<void(SSPGraphSettings&)> edit;
  uint32_t bits;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// What a commit re-applies, counted on the x label strips, the two shown
// views and the x/y plot once every part was applied: each decoration is
// then given the visibility opposite to the one it had, which only a
// re-application gives back, and the plot another rotation.
class ReappliedParts : public GraphSettingsPlots, public testing::WithParamInterface<GroupCase> {
 protected:
  void SetUp() override {
    Settings().MarkChanged(~0u);
    applier.CommitSettings(1);
    for (const SPart& p : kParts) {
      for (CGraphObject* object : Decorations(p.part)) {
        object->SetVisible(!object->IsVisible());
        m_turned[object] = object->IsVisible();
      }
    }
    graph.layouts = graph.graphInvalidations = 0;
    graph.frames.clear();
    for (FakeViewObjects& view : graph.views) {
      view.plot.invalidations = view.plot.cursorApplications = view.plot.overviewSwitches = 0;
    }
    xy.SetRotation(45);
  }

  // The parts re-applied, by name; "(partly)" where only some objects of a part were.
  std::string Reapplied() {
    std::string names;
    for (const SPart& p : kParts) {
      const std::vector<bool> each = Reapplied(p.part);
      const auto count = std::count(each.begin(), each.end(), true);
      if (count > 0) names += std::string(" ") + p.name + (count < std::ssize(each) ? "(partly)" : "");
    }
    return names;
  }
  // The parts that the table says the bits re-apply.
  static std::string ReappliedBy(uint32_t bits) {
    std::string names;
    for (const SPart& p : kParts)
      if (bits & ::ReappliedBy(p.part)) names += std::string(" ") + p.name;
    return names;
  }

 private:
  struct SPart {
    GraphPart part;
    const char* name;
  };
  static constexpr SPart kParts[] = {
      {GraphPart::kLayout, "layout"},     {GraphPart::kRepaint, "repaint"},   {GraphPart::kFrames, "frames"},
      {GraphPart::kViewRepaint, "views"}, {GraphPart::kScales, "scales"},     {GraphPart::kLabels, "labels"},
      {GraphPart::kGrids, "grids"},       {GraphPart::kSegments, "segments"}, {GraphPart::kMarkers, "markers"},
      {GraphPart::kCursors, "cursors"},   {GraphPart::kOverview, "overview"}, {GraphPart::kPlots, "plots"},
  };

  std::vector<CGraphObject*> Decorations(GraphPart part) {
    std::vector<CGraphObject*> objects;
    if (part == GraphPart::kLabels) objects = {&graph.xTop, &graph.xBottom};
    for (FakeViewObjects* view : {&graph.views[0], &graph.views[1]}) {
      if (part == GraphPart::kLabels)
        for (auto& label : view->labels) objects.push_back(label.get());
      if (part == GraphPart::kScales)
        for (auto& scale : view->scales) objects.push_back(scale.get());
      if (part == GraphPart::kGrids)
        for (auto& grid : view->grids) objects.push_back(grid.get());
      if (part == GraphPart::kSegments) objects.push_back(&view->segments);
      if (part == GraphPart::kMarkers) objects.push_back(&view->markers);
    }
    return objects;
  }

  // Whether each object of the part was re-applied.
  std::vector<bool> Reapplied(GraphPart part) {
    const bool frames = !graph.frames.empty();
    const FakePlotView& one = graph.views[0].plot;
    const FakePlotView& two = graph.views[1].plot;
    switch (part) {
      case GraphPart::kLayout: return {graph.layouts > 0};
      case GraphPart::kRepaint: return {graph.graphInvalidations > (frames ? 1 : 0)};  // frames repaint too
      case GraphPart::kFrames: return {frames};
      case GraphPart::kViewRepaint: return {one.invalidations > 0, two.invalidations > 0};
      case GraphPart::kCursors: return {one.cursorApplications > 0, two.cursorApplications > 0};
      case GraphPart::kOverview: return {one.overviewSwitches > 0, two.overviewSwitches > 0};
      case GraphPart::kPlots: return {xy.GetRotation() != 45};
      default: break;
    }
    std::vector<bool> turnedBack;
    for (CGraphObject* object : Decorations(part)) turnedBack.push_back(object->IsVisible() != m_turned[object]);
    return turnedBack;
  }

  std::map<CGraphObject*, bool> m_turned;
};

TEST_P(ReappliedParts, ACommitReappliesWhatTheBitsOfTheChangedGroupSay) {
  Commit(GetParam().edit);
  const uint32_t bits = GetParam().bits | kChangedAny;
  EXPECT_EQ(Settings().ChangeBits(), bits & ~(kChangedLayout | kChangedRepaint));  // those two the commit clears
  EXPECT_EQ(Reapplied(), ReappliedBy(bits));
}

// A field of each group, changed so that no decoration shows or hides.
const GroupCase kGroupCases[] = {
    {"Text", [](SSPGraphSettings& s) { s.m_strTitle = L"one line"; }, field_group::kText},
    {"FrameBack", [](SSPGraphSettings& s) { s.m_appearance.m_frameBack.print = 5; }, field_group::kFrameBack},
    {"Layout", [](SSPGraphSettings& s) { s.m_appearance.m_margins.nSide = 4; }, field_group::kLayout},
    {"ViewLook", [](SSPGraphSettings& s) { s.m_nSelectMode = 2; }, field_group::kViewLook},
    {"LabelLook", [](SSPGraphSettings& s) { s.m_appearance.m_labels.colors.print = 5; }, field_group::kLabelLook},
    {"ScaleLook", [](SSPGraphSettings& s) { s.m_appearance.m_scales.pen.width = 2; }, field_group::kScaleLook},
    {"AxisLook", [](SSPGraphSettings& s) { s.m_appearance.m_axes[kAxisY].nSubTicks = 4; }, field_group::kAxisLook},
    {"Labels", [](SSPGraphSettings& s) { s.m_axes[kAxisY].range.strFormat = L"%g"; }, field_group::kLabels},
    {"Ticks", [](SSPGraphSettings& s) { s.m_axes[kAxisZ].minorTicks.SetValues(0, 1, {0.5}); }, field_group::kTicks},
    {"Grids", [](SSPGraphSettings& s) { s.m_appearance.m_grid.crPrint = 5; }, field_group::kGrids},
    {"Segments", [](SSPGraphSettings& s) { s.m_appearance.m_segments.bLanes = 0; }, field_group::kSegments},
    {"Markers", [](SSPGraphSettings& s) { s.m_appearance.m_markers.font.height = 90; }, field_group::kMarkers},
    {"Depth", [](SSPGraphSettings& s) { s.m_dDepthY = 0.25; }, field_group::kDepth},
    {"RangeEnds", [](SSPGraphSettings& s) { s.m_axes[kAxisY].range.dMax = 2; }, field_group::kRangeEnds},
    {"Overview", [](SSPGraphSettings& s) { s.m_bOverview = true; }, field_group::kRangeEnds},
    {"RangeShape", [](SSPGraphSettings& s) { s.m_bZUsed = true; }, field_group::kRangeShape},
    {"Rotation", [](SSPGraphSettings& s) { s.m_nRotation = 180; }, field_group::kRotation},
    {"Mirror", [](SSPGraphSettings& s) { s.m_nMirror = 1; }, field_group::kMirror},
    {"Views", [](SSPGraphSettings& s) { s.m_nViewMask = 7; }, field_group::kViews},
    {"CursorLook", [](SSPGraphSettings& s) { s.m_bCursor2 = 1; }, field_group::kCursorLook},
    {"CursorFollow", [](SSPGraphSettings& s) { s.m_bCursorLink = 0; }, field_group::kCursorFollow},
};

INSTANTIATE_TEST_SUITE_P(Groups, ReappliedParts, testing::ValuesIn(kGroupCases),
                         [](const testing::TestParamInfo<GroupCase>& c) { return c.param.name; });

}  // namespace
