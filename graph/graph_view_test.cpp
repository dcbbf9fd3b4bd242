/*
 * Builds graph views without a real window and checks their windows, layout, hit tests, zoom,
 * event routing, painting and reports, then the object list of a single window. Tests that need
 * placed windows start with LaidOut, which shows views 0 and 1 in a 400 x 300 client area. Small
 * fakes stand in for the display, the input and the drawn objects and record what reaches them.
 * Objects put into a window here are owned by the test, so they are taken out with RemoveObject
 * and false before the test ends.
 */
#include "graph/graph_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "graph/cursor.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/meta_segment.h"
#include "graph/scale.h"
#include "graph/settings_to_decorations.h"
#include "graph/text_block.h"
#include "graph/wave_data_set.h"
#include "graph/wave_function.h"
#include "graph/xy_function.h"
#include "platform/draw/recording_context.h"
#include "platform/gdi/offscreen_test_support.h"

namespace {

using platform::Color;
using platform::Rect;
using platform::Rgb;

// Fills its rectangle with its colour and counts its draws.
class Patch : public CGraphObject {
 public:
  // Visible from the start, so a draw count of 0 means that the window left the patch out, not
  // that the patch was hidden.
  explicit Patch(Color color) : m_color(color) { SetVisible(true); }
  int Draw(platform::DrawingContext& dc, const Rect& rect, int mode) override {
    ++draws;
    lastMode = mode;
    dc.FillSolidRect(rect, m_color);
    return 0;
  }
  int draws = 0;
  // Stays -1 until the first draw, which no drawing mode equals: screen is 0 and printer is 1.
  int lastMode = -1;

 private:
  Color m_color;
};

// The test sets closing by hand. busy is the running sum of the reported changes, so a worker
// counted in but not out leaves it above 0.
class FakeDisplay : public CGraphDisplay {
 public:
  bool IsClosing() const override { return closing; }
  void ChangeBusyCount(int delta) override { busy += delta; }
  void PostDataSetLoaded(const std::wstring& name) override { loaded.push_back(name); }
  bool closing = false;
  int busy = 0;
  std::vector<std::wstring> loaded;
};

// Writes the calls as text into one list, so that a single comparison checks the receiver, the
// values and the order across mouse, keys and wheel.
class RecordedInput : public CGraphInput {
 public:
  void OnFrameClick(CGOWnd& window, int view, const platform::MouseEvent&) override {
    events.push_back(L"click " + window.GetName() + L" " + std::to_wstring(view));
  }
  void OnPlotMouse(int view, CGOWnd& window, const platform::MouseEvent& event) override {
    // The window name may contain a space and a number itself: "plot 0 splitter 1 2" is view 0,
    // window "splitter 1", event kind 2.
    events.push_back(L"plot " + std::to_wstring(view) + L" " + window.GetName() + L" " + std::to_wstring(event.kind));
  }
  void OnPlotKey(int view, const platform::KeyEvent& event) override {
    events.push_back(L"key " + std::to_wstring(view) + L" " + std::to_wstring(event.virtualKey));
  }
  void OnPlotWheel(int view, const platform::WheelEvent& event) override {
    events.push_back(L"wheel " + std::to_wstring(view) + L" " + std::to_wstring(event.delta));
  }
  void OnPaintOverlay(platform::DrawingContext&, const Rect&) override { events.push_back(L"overlay"); }
  std::vector<std::wstring> events;
};

// Fixed metrics spare the tests a drawing context to measure on, so the places of the windows do
// not depend on the installed fonts.
constexpr SLayoutMetrics kMetrics{20, 400, 24, 70, 14};

// Two views with every axis part on the left and bottom, 400 x 300.
SGraphLayoutSettings Decorated() {
  SGraphLayoutSettings s;
  // Bits 0 and 1 show views 0 and 1. Views 2 to 7 still have their windows and objects, but these
  // are not shown, which the tests with plot areas 2 and 5 rely on.
  s.viewMask = 0b11;
  s.marginSide = 3;  // beside the activation bars
  s.majorTickLen = 5;
  s.minorTickLen = 2;
  s.shownTitles = s.shownLabels = s.shownScales = kSideLeft | kSideBottom;
  return s;
}

// The size is set last, with no RecalcLayout after it, so SetClientSize has to place the windows
// again from the settings and metrics already stored. It returns the view it was given.
CGraphView& LaidOut(CGraphView& view) {
  view.SetLayoutSettings(Decorated());
  view.RecalcLayout(kMetrics);
  view.SetClientSize({400, 300});
  return view;
}

// Integer division drops a half pixel: {0, 0, 400, 24} gives (200, 12), while an edge sum of 25
// would give 12 as well.
platform::Point Centre(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

TEST(GraphViewTest, BuildsTheNamedWindowsWithTheirObjects) {
  CGraphView view;
  EXPECT_EQ(view.Single(SingleWindow::kTitle).GetName(), L"title");
  EXPECT_EQ(view.PlotArea(0).GetName(), L"splitter 1");
  EXPECT_EQ(view.PlotArea(0).GetStyle(), 3u);
  EXPECT_EQ(view.Frame(7, FrameWindow::kZRightScale).GetName(), L"z right scale 8");
  EXPECT_EQ(view.Frame(7, FrameWindow::kZRightScale).GetStyle(), 7u);
  EXPECT_EQ(view.Frame(2, FrameWindow::kYLeftLabels).GetStyle(), 1u);
  // One x title object in both x title windows, one y title in every y title window.
  EXPECT_TRUE(view.Single(SingleWindow::kXTopTitle).HasObject(&view.XTitle()));
  EXPECT_TRUE(view.Single(SingleWindow::kXBottomTitle).HasObject(&view.XTitle()));
  EXPECT_TRUE(view.Frame(5, FrameWindow::kYRightTitle).HasObject(&view.YTitle()));
  EXPECT_EQ(view.PlotArea(4).Objects().size(), 4u);  // two grids, segments, markers
  EXPECT_EQ(view.Scale(3, kSideBottom).GetSide(), kSideBottom);
  EXPECT_EQ(view.YLabels(3, kSideZLeft).GetSide(), kSideZLeft);
  // The scale bands straddle the plot's edges: their ticks point into the plot.
  EXPECT_EQ(view.Scale(3, kSideTop).GetTickDirection(), CScale::kDown);
  EXPECT_EQ(view.Scale(3, kSideBottom).GetTickDirection(), CScale::kUp);
  EXPECT_EQ(view.Scale(3, kSideLeft).GetTickDirection(), CScale::kRightward);
  EXPECT_TRUE(view.OwnsRange());
  EXPECT_TRUE(view.ClickMovesCursors());
  // 3 sets both creation flags: bit 0 takes away the ownership of the ranges and with it the zoom,
  // bit 1 stops a click from moving the cursors.
  CGraphView fixed(3);
  EXPECT_FALSE(fixed.IsZoomable());
  EXPECT_FALSE(fixed.ClickMovesCursors());
}

// The x scale placement shows the scale of the x scale window the layout
// shows, before and after a half turn.
TEST(GraphViewTest, XScalePlacementShowsTheScaleOfTheShownWindow) {
  struct Case {
    int32_t placement, rotation;
    bool top, bottom;
  };
  // A half turn swaps the two sides: a scale placed at the top with rotation 180 is expected in
  // the bottom window, and one placed on both sides stays on both.
  const Case cases[] = {
      {kSideTop, 0, true, false},   {kSideBottom, 0, false, true},   {kXSides, 0, true, true},
      {kSideTop, 180, false, true}, {kSideBottom, 180, true, false}, {kXSides, 180, true, true},
  };
  for (const Case& c : cases) {
    SSPGraphSettings s(true);
    s.SetDefaultAppearance();
    s.m_appearance.m_axes[kAxisX].nScaleSide = c.placement;
    s.m_nRotation = c.rotation;
    CGraphView view;
    // The settings are asked in two ways, by applying them to the scale object and through
    // IsSideShown. Both must give the same answer, or a window would be shown without its scale,
    // or a scale be visible in a hidden window.
    for (auto [side, shown] : {std::pair{kSideTop, c.top}, std::pair{kSideBottom, c.bottom}}) {
      CScale& scale = view.Scale(0, side);
      ApplyScale(s, scale);
      EXPECT_EQ(scale.IsVisible(), shown) << c.placement << " " << c.rotation << " " << side;
      EXPECT_EQ(s.IsSideShown(AxisPart::kScale, side), shown) << c.placement << " " << c.rotation << " " << side;
    }
  }
}

TEST(GraphViewTest, LayoutMovesAndShowsTheWindows) {
  CGraphView view;
  LaidOut(view);
  const SGraphLayout& layout = view.GetLayout();
  EXPECT_EQ(view.PlotArea(1).GetRect(), layout.views[1].view.rect);
  EXPECT_TRUE(view.PlotArea(1).IsShown());
  // View 2 is outside the mask 0b11. The right labels of view 0 are hidden for another reason: the
  // view is shown, but shownLabels holds just left and bottom.
  EXPECT_FALSE(view.PlotArea(2).IsShown());
  EXPECT_TRUE(view.Frame(0, FrameWindow::kYLeftLabels).IsShown());
  EXPECT_FALSE(view.Frame(0, FrameWindow::kYRightLabels).IsShown());
  EXPECT_EQ(view.Single(SingleWindow::kTitle).GetRect(), (Rect{0, 0, 400, 24}));
}

TEST(GraphViewTest, AHitForEveryKindOfWindowAndObject) {
  CGraphView view;
  LaidOut(view);
  // At x 50 of 0..100 and y 25 of 0..50 the cursor stands in the middle of plot area 0, away from
  // the points near the edges that must hit the bare plot.
  CCursor cursor({.xMin = 0, .xMax = 100, .yMin = 0, .yMax = 50, .x = 50, .y = 25, .style = 4, .pairIndex = 0,
                  .colors = {Rgb(255, 0, 0), Rgb(255, 255, 0), 0, 0}},
                 true);
  SMetaSegmentInfo info;
  // These are axis values, not pixels, so top is the larger number: the segment covers x 10..30
  // and y 20..40 of the ranges 0..100 and 0..50.
  info.left = 10, info.right = 30, info.top = 40, info.bottom = 20;
  info.interactionMode = 2;
  const Rect plot1 = view.PlotArea(1).GetRect();
  // The segment is built with the pixel rectangle of plot area 1, so the layout has to be done
  // before this line.
  auto segment = std::make_unique<CMetaSegment>(0, 100, 0, 50, info, plot1, 0, 0);
  view.PlotArea(0).AddObject(&cursor, true);
  view.PlotArea(1).AddObject(segment.get(), true);
  const Rect plot0 = view.PlotArea(0).GetRect();

  struct Case {
    platform::Point at;
    SGraphHit::Kind kind;
    int view;
    const CGraphObject* object;
  };
  const Rect segmentRect = segment->CalcPixelRect(plot1);
  // The points are taken from the placed windows rather than written as numbers, so the table
  // survives a change of the layout. The last one, the bottom right pixel of the client area,
  // belongs to no window and must give kNothing with view -1.
  const Case cases[] = {
      {Centre(view.Single(SingleWindow::kTitle).GetRect()), SGraphHit::kTitle, -1, nullptr},
      {Centre(view.Single(SingleWindow::kXBottomTitle).GetRect()), SGraphHit::kAxisTitle, -1, nullptr},
      {Centre(view.Single(SingleWindow::kXBottomLabels).GetRect()), SGraphHit::kLabels, -1, nullptr},
      {Centre(view.Frame(1, FrameWindow::kYLeftLabels).GetRect()), SGraphHit::kLabels, 1, nullptr},
      {Centre(view.Frame(0, FrameWindow::kYLeftTitle).GetRect()), SGraphHit::kAxisTitle, 0, nullptr},
      {Centre(view.Frame(1, FrameWindow::kYLeftScale).GetRect()), SGraphHit::kScale, 1, nullptr},
      {{view.Frame(0, FrameWindow::kLeftActivate).GetRect().left, plot0.top + 3}, SGraphHit::kActivation, 0, nullptr},
      {{plot0.left + 20, plot0.top + 5}, SGraphHit::kPlot, 0, nullptr},
      {{plot0.left + 1, plot0.top + 20}, SGraphHit::kPlot, 0, nullptr},  // under the y scale band drawn over it
      {{cursor.GetPixelX(plot0), cursor.GetPixelY(plot0)}, SGraphHit::kPlot, 0, &cursor},
      {Centre(segmentRect), SGraphHit::kPlot, 1, segment.get()},
      {{399, 299}, SGraphHit::kNothing, -1, nullptr},
  };
  for (const Case& c : cases) {
    const SGraphHit hit = view.HitTest(c.at);
    EXPECT_EQ(hit.kind, c.kind) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit.view, c.view) << c.at.x << "," << c.at.y;
    EXPECT_EQ(hit.object, c.object) << c.at.x << "," << c.at.y;
  }
  // false leaves the deletion to the owners: the cursor is a local and the segment belongs to its
  // unique_ptr. Both end before the view, which is declared first.
  view.PlotArea(0).RemoveObject(&cursor, false);
  view.PlotArea(1).RemoveObject(segment.get(), false);
}

TEST(GraphViewTest, AZoomReachesEveryObjectOfEveryView) {
  CGraphView view;
  LaidOut(view);
  CCoordinateObject plotCoordinates(true);  // what handles plot area 2 (its cursors)
  plotCoordinates.SetRange(AxisBit(kAxisX), 0, 10);
  // View 2 is hidden in this layout, yet its attached coordinates must follow the zoom, because
  // the view state does not depend on what is shown.
  view.AttachPlotCoordinates(2, &plotCoordinates);
  CXYFunction plot(L"xy", nullptr, 0, 10, -1, 1, CXYFunction::kLine, 0, 1, 0, 0, true);
  CCursor cursor({.xMin = 0, .xMax = 10, .yMin = -1, .yMax = 1, .x = 5, .y = 0, .style = 4, .colors = {}}, true);
  view.PlotArea(0).AddObject(&plot, true);
  view.PlotArea(1).AddObject(&cursor, true);

  view.Markers(0).SetRange(AxisBit(kAxisX), 0, 10);  // the view's own markers too
  // Just the x range is given. The y and z ranges stay empty and count as no change, which is why
  // the y minimum is still -1 below.
  ASSERT_TRUE(view.SetView({SViewRange{2, 5}}));
  EXPECT_DOUBLE_EQ(plot.X().GetMin(), 2);
  EXPECT_DOUBLE_EQ(cursor.X().GetMax(), 5);
  EXPECT_DOUBLE_EQ(view.Markers(0).X().GetMin(), 2);
  EXPECT_DOUBLE_EQ(plotCoordinates.X().GetMax(), 5);
  EXPECT_DOUBLE_EQ(plot.Y().GetMin(), -1);  // other axes untouched

  // An object that comes later takes the same view.
  CXYFunction later(L"later", nullptr, 0, 10, -1, 1, CXYFunction::kLine, 0, 1, 0, 0, true);
  view.PlotArea(1).AddObject(&later, true);
  EXPECT_DOUBLE_EQ(later.X().GetMin(), 2);

  double min = 0, max = 0;
  ASSERT_TRUE(view.GetView(kAxisX, min, max));
  EXPECT_DOUBLE_EQ(min, 2);
  EXPECT_FALSE(view.GetView(kAxisY, min, max));  // never zoomed
  // The refused range must leave the earlier zoom in place: the x maximum is still 5 because of
  // 2..5, so the minimum is not compared again.
  EXPECT_FALSE(view.SetView({SViewRange{5, 5}}));  // an empty range changes nothing
  EXPECT_DOUBLE_EQ(plot.X().GetMax(), 5);
  // The view keeps a bare pointer to these coordinates, and they end before the view does, so they
  // are detached first.
  view.AttachPlotCoordinates(2, nullptr);
  view.SetAxisTicks(8, kAxisX, 0, 1);  // no such view: nothing happens
  // The loop tries both plot areas for all three objects instead of tracking which one lists them.
  // The false matters even where an object is not listed, since true would delete it there too.
  for (CGraphObject* object : std::initializer_list<CGraphObject*>{&plot, &cursor, &later})
    for (int v = 0; v < 2; ++v) view.PlotArea(v).RemoveObject(object, false);
}

// The graph window hands out its data sets through the input.
class InputWithDataSets : public RecordedInput {
 public:
  // The span points into sets, so the vector must not grow or shrink while the view walks over it.
  std::span<CDataSet* const> GetDataSets() override { return sets; }
  std::vector<CDataSet*> sets;
};

TEST(GraphViewTest, AZoomReachesTheDataSetsAndRebuildsAWaveform) {
  // 1000 samples 0..999 recorded into a ring of 100 entries.
  CWaveDataSet wave(L"wave", nullptr, 100, 1000, false, true);
  wave.SetInputLength(100);
  wave.SetRange(AxisBit(kAxisX), 0, 1000);
  std::vector<double> samples(1000);
  // Sample i has the value i, so a number read from the min or max array tells which sample it
  // came from.
  std::iota(samples.begin(), samples.end(), 0.0);
  wave.AddFrames(samples.data(), samples.size());
  wave.SetReadMode(true);
  CXYDataSet other(L"other", nullptr, nullptr, 4, true);
  other.SetRange(AxisBit(kAxisX), 0, 1000);
  other.SetView(AxisBit(kAxisX), 100, 200);  // a view of its own, which the graph's replaces
  CWaveFunction plot(L"wave", &wave, -1, 1000, 0, 0, CWaveFunction::kLines, true);
  plot.SetRange(AxisBit(kAxisX), 0, 1000);

  CGraphView view;
  InputWithDataSets input;
  input.sets = {&wave, &other};
  view.SetInput(&input);
  view.PlotArea(0).AddObject(&plot, true);  // no view state yet: the full ranges
  // SetInput just stores the pointer, so it is AddObject that brings the data sets into line. The
  // minimum goes from 100, the data set's own view, back to 0, the start of its full range.
  EXPECT_DOUBLE_EQ(other.X().GetMin(), 0);

  ASSERT_TRUE(view.SetView({SViewRange{250, 750}}));
  EXPECT_DOUBLE_EQ(wave.X().GetMin(), 250);
  EXPECT_DOUBLE_EQ(other.X().GetMax(), 750);
  EXPECT_DOUBLE_EQ(plot.X().GetMin(), 250);
  // Entry 0 holds sample 250, the left edge of the zoom, and entry 99 reaches sample 747, just
  // inside the right edge at 750. A ring left as it was before the zoom would start at sample 0.
  EXPECT_EQ(wave.GetMinArray()[0], 250);  // the ring now spans the view
  EXPECT_EQ(wave.GetMaxArray()[99], 747);

  // A data set made after the zoom shows it too.
  CXYDataSet later(L"later", nullptr, nullptr, 4, true);
  later.SetRange(AxisBit(kAxisX), 0, 1000);
  // This data set is neither in the input's list nor in a plot area, so no walk over the objects
  // reaches it and it has to be handed over by itself.
  view.ShowInView(later);
  EXPECT_DOUBLE_EQ(later.X().GetMin(), 250);
  view.PlotArea(0).RemoveObject(&plot, false);
}

TEST(GraphViewTest, AGraphThatDoesNotOwnItsRangeIsNotZoomed) {
  // Flag 1 sets bit 0 alone. SetView must then return false and leave the function at its full
  // range, so the minimum stays 0 instead of 2.
  CGraphView view(1);
  CXYFunction plot(L"xy", nullptr, 0, 10, -1, 1, CXYFunction::kLine, 0, 1, 0, 0, false);
  view.PlotArea(0).AddObject(&plot, true);
  EXPECT_FALSE(view.SetView({SViewRange{2, 5}}));
  EXPECT_DOUBLE_EQ(plot.X().GetMin(), 0);
  view.PlotArea(0).RemoveObject(&plot, false);
}

TEST(GraphViewTest, RoutesMouseKeysAndWheelToTheWindowUnderThePoint) {
  CGraphView view;
  LaidOut(view);
  RecordedInput input;
  view.SetInput(&input);
  // View 1 is active while the mouse works in plot area 0, so the log can tell the view under the
  // point from the active one.
  view.SetActiveView(1, Rgb(255, 0, 0));
  const Rect plot = view.PlotArea(0).GetRect();
  using platform::MouseEvent;
  view.OnMouse({MouseEvent::kDown, MouseEvent::kLeft, Centre(view.Single(SingleWindow::kTitle).GetRect()), platform::MK_LBUTTON});
  // A right click on the labels must leave no entry: the expected list goes straight from the
  // title click to the plot area.
  view.OnMouse({MouseEvent::kDown, MouseEvent::kRight, Centre(view.Frame(1, FrameWindow::kYLeftLabels).GetRect()), platform::MK_RBUTTON});
  view.OnMouse({MouseEvent::kDown, MouseEvent::kLeft, Centre(plot), platform::MK_LBUTTON});
  // Captured: a move over the title still goes to the plot area.
  view.OnMouse({MouseEvent::kMove, MouseEvent::kNone, {5, 5}, platform::MK_LBUTTON});
  // The release still goes to plot area 0 although it happens over the title, and it ends the
  // capture. The next move at the same point therefore leaves no entry.
  view.OnMouse({MouseEvent::kUp, MouseEvent::kLeft, {5, 5}, 0});
  view.OnMouse({MouseEvent::kMove, MouseEvent::kNone, {5, 5}, 0});
  view.OnKey({true, 0x21, false, 0});
  // The wheel turns over plot area 0, but the entry is "wheel 1 -120": like the key, it goes to
  // the active view. The key code 0x21 appears as 33.
  view.OnWheel({-120, Centre(plot), 0});
  const std::vector<std::wstring> expected = {
      L"click title -1", L"plot 0 splitter 1 0", L"plot 0 splitter 1 2", L"plot 0 splitter 1 1", L"key 1 33",
      L"wheel 1 -120"};
  EXPECT_EQ(input.events, expected);
}

TEST(GraphViewTest, DrawsInScreenOrPrinterColoursMappedOntoTheTarget) {
  CGraphView view;
  LaidOut(view);
  view.SetBackgrounds(Rgb(10, 10, 10), Rgb(250, 250, 250), Rgb(0, 0, 90), Rgb(200, 255, 200));
  const Rect plot = view.PlotArea(0).GetRect();
  for (int mode : {CGraphObject::kScreen, CGraphObject::kPrinter}) {
    // Twice the size: every window lands at twice its place.
    const std::vector<Color> pixels = platform::PaintOffscreen(800, 600, Rgb(1, 2, 3), [&](platform::DrawingContext& dc) {
      view.Draw(dc, {0, 0, 800, 600}, mode);
    });
    // The pixels lie row by row, 800 to a row. The cast comes before the multiplication, so the
    // index is computed as size_t.
    const auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 800 + x]; };
    const bool screen = mode == CGraphObject::kScreen;
    // The offsets 40 and 30 are 20 and 15 client pixels inside the plot area, clear of the scale
    // bands over its edges. The start colour Rgb(1, 2, 3) is none of the backgrounds, so a pixel
    // left unpainted fails the check.
    EXPECT_EQ(at(plot.left * 2 + 40, plot.top * 2 + 30), screen ? Rgb(0, 0, 90) : Rgb(200, 255, 200)) << mode;
    EXPECT_EQ(at(798, 2), screen ? Rgb(10, 10, 10) : Rgb(250, 250, 250)) << mode;
  }
}

TEST(GraphViewTest, PaintsThePlotAreasInTheirOwnBackground) {
  CGraphView view;
  LaidOut(view);
  view.SetBackgrounds(Rgb(10, 10, 10), Rgb(250, 250, 250), Rgb(0, 0, 90), Rgb(200, 255, 200));
  const std::vector<Color> pixels = platform::PaintOffscreen(400, 300, Rgb(1, 2, 3), [&](platform::DrawingContext& dc) {
    view.OnPaint(dc, view.GetClientRect());
  });
  const Rect plot = view.PlotArea(1).GetRect();
  EXPECT_EQ(pixels[static_cast<size_t>(plot.top + 20) * 400 + plot.left + 30], Rgb(0, 0, 90));
  // The index stands for x 398, y 2, in the title band, which takes the frame's screen colour and
  // not that of the plot areas.
  EXPECT_EQ(pixels[2 * 400 + 398], Rgb(10, 10, 10));
}

TEST(GraphViewTest, PaintsOnlyShownWindowsInsideTheUpdate) {
  CGraphView view;
  LaidOut(view);
  Patch inView(Rgb(0, 200, 0)), hidden(Rgb(200, 0, 0));
  view.PlotArea(0).AddObject(&inView, true);
  // Plot area 5 takes the object although its view is not shown. The object is listed, but the
  // window must be skipped when painting.
  view.PlotArea(5).AddObject(&hidden, true);
  platform::RecordingContext dc;
  const Rect plot = view.PlotArea(0).GetRect();
  view.OnPaint(dc, {0, 0, 400, 300});
  EXPECT_EQ(inView.draws, 1);
  EXPECT_EQ(hidden.draws, 0);
  // The update ends 10 pixels above the plot area, so the count has to stay at 1 from the first
  // paint.
  view.OnPaint(dc, {0, 0, 400, plot.top - 10});  // above the plot areas
  EXPECT_EQ(inView.draws, 1);
  view.PlotArea(0).RemoveObject(&inView, false);
  view.PlotArea(5).RemoveObject(&hidden, false);
}

TEST(GraphViewTest, ASurfaceTooSmallForTheDecorationsDrawsNothingAmiss) {
  CGraphView view;
  LaidOut(view);
  Patch patch(Rgb(0, 200, 0));
  CXYFunction plot(L"xy", nullptr, 0, 10, -1, 1, CXYFunction::kLine, 0, 1, 0, 0, true);
  view.PlotArea(0).AddObject(&patch, true);
  view.PlotArea(0).AddObject(&plot, true);
  // The sizes cover an empty surface, one smaller than the margins and bands, and one that is wide
  // enough but a single pixel high. Draw maps onto a 100 x 100 target, so a plot area without room
  // must stay undrawn there as well.
  for (platform::Size size : {platform::Size{0, 0}, platform::Size{3, 3}, platform::Size{40, 1}}) {
    view.SetClientSize(size);
    platform::RecordingContext dc;
    view.OnPaint(dc, view.GetClientRect());
    view.Draw(dc, {0, 0, 100, 100}, CGraphObject::kPrinter);
    EXPECT_EQ(view.HitTest({1, 1}).kind == SGraphHit::kPlot, false);
  }
  // The count runs over all three sizes and both ways of drawing, so a single draw in any of the
  // six passes would show here.
  EXPECT_EQ(patch.draws, 0);
  view.PlotArea(0).RemoveObject(&patch, false);
  view.PlotArea(0).RemoveObject(&plot, false);
}

TEST(GraphViewTest, ObjectsReachTheDisplayThroughTheirWindow) {
  CGraphView view;
  CGOWnd& window = view.PlotArea(0);
  // Without a display plots still compute, and nothing is counted.
  EXPECT_TRUE(window.HasDisplay());
  EXPECT_FALSE(window.IsClosing());
  window.ChangeBusyCount(1);
  window.Report({{}, false, L"lost", true});
  // Without a window to post to, a report takes effect at once.
  FakeDisplay display;
  view.SetDisplay(&display);
  window.ChangeBusyCount(1);
  window.Report({{}, true, L"", true});
  window.ChangeBusyCount(1);
  window.Report({{}, false, L"wave", false});
  display.closing = true;
  EXPECT_TRUE(window.IsClosing());
  // Two workers are counted in while the display is set, and one of the two reports counts a
  // worker out, which leaves 1. The change made before the display was set is not made up for
  // later.
  EXPECT_EQ(display.busy, 1);
  // The name "lost" is missing because it was reported when there was no display, and reports are
  // not kept for one that comes later.
  EXPECT_EQ(display.loaded, std::vector<std::wstring>{L"wave"});
  // The display is declared after the view and ends first, so the view must let go of the pointer
  // before that.
  view.SetDisplay(nullptr);
}

TEST(GOWndTest, ObjectListKeepsOrderDuplicatesAndOwnership) {
  CGOWnd window(nullptr);
  window.Create(L"w", 0, {0, 0, 10, 10}, Rgb(1, 1, 1), Rgb(2, 2, 2));
  Patch a(1), b(2);
  window.AddObject(&a, true);
  window.AddObject(&a, true);  // twice: drawn twice
  window.AddObject(&b, false);  // under everything
  // true puts an object on top and false at the bottom. Painting runs from the front of this list,
  // so b is drawn first and the two entries of a lie over it.
  EXPECT_EQ(window.Objects(), (std::vector<CGraphObject*>{&b, &a, &a}));
  EXPECT_EQ(a.GetHost(), &window);
  platform::RecordingContext dc;
  window.Draw(dc, {0, 0, 10, 10}, CGraphObject::kPrinter);
  EXPECT_EQ(a.draws, 2);
  EXPECT_EQ(a.lastMode, CGraphObject::kPrinter);
  window.RemoveObject(&a, false);  // only the first entry
  // One call takes out one entry, so an object added twice needs two calls; the last line of the
  // test removes the second.
  EXPECT_EQ(window.Objects(), (std::vector<CGraphObject*>{&b, &a}));
  // It has to come from new, because RemoveObject with true deletes the object even though the
  // window never listed it.
  auto* unlisted = new Patch(3);
  window.RemoveObject(unlisted, true);  // deleted all the same (a leak checker sees it)
  window.RemoveObject(&b, false);
  EXPECT_EQ(b.GetHost(), nullptr);
  window.RemoveObject(&a, false);
}

// The background an object meets while it draws.
class BackgroundProbe : public CGraphObject {
 public:
  BackgroundProbe() { SetVisible(true); }
  int Draw(platform::DrawingContext& dc, const Rect&, int) override {
    // Reads the colour during the draw, because the window sets it on the context for its objects.
    seen = dc.GetBackgroundColor();
    return 0;
  }
  Color seen = 0;
};

// A transparent window fills nothing, but its objects clear with its colour
// of the mode as on the screen (a scale's outer half in a picture).
TEST(GOWndTest, TransparentWindowsFillNothingButLendTheirColour) {
  // All four pairs of style and mode run with a new window, probe and context, so the fill count
  // starts at 0 each time.
  for (uint32_t style : {0u, static_cast<uint32_t>(CGOWnd::kTransparent)})
    for (int mode : {CGraphObject::kScreen, CGraphObject::kPrinter}) {
      CGOWnd window(nullptr);
      window.Create(L"w", style, {0, 0, 10, 10}, Rgb(1, 1, 1), Rgb(2, 2, 2));
      BackgroundProbe probe;
      window.AddObject(&probe, true);
      platform::RecordingContext dc;
      window.Draw(dc, {0, 0, 10, 10}, mode);
      // The probe fills nothing itself, so a counted fill comes from the window: one with style 0,
      // none with the transparent style.
      EXPECT_EQ(dc.CallsOf("FillSolidRect").size(), style ? 0u : 1u) << style << " " << mode;
      // The first colour given to Create is for the screen and the second for the printer, and the
      // probe must see the one of the mode even when the window filled nothing.
      EXPECT_EQ(probe.seen, mode == CGraphObject::kScreen ? Rgb(1, 1, 1) : Rgb(2, 2, 2)) << style << " " << mode;
      window.RemoveObject(&probe, false);
    }
}

}  // namespace
