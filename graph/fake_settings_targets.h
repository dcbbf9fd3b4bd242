/*
 * Stands in for a graph and its views so that tests can apply settings and look at the outcome.
 * FakePlotView and FakeGraph answer their interfaces by storing the last value, appending to lists
 * or counting calls, while the labels, scales, grids, cursors and the graph view are real objects.
 * A FakeGraph owns eight sets of view objects and hands out raw pointers to them, which last no
 * longer than the graph. Its zooms run through the real view into the first plot's recording
 * coordinates, where Visible reads them.
 */
#pragma once

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "graph/cursor_pair.h"
#include "graph/graph_view.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/scale.h"
#include "graph/segments.h"
#include "graph/settings_targets.h"
#include "graph/text_block.h"

// Test doubles of what a graph's settings reach: a plot view that records
// what it is given, one view's decorations and a whole graph, its objects
// made as a new graph makes them.

inline constexpr platform::Color kUntouched = 0xABCDEF;

// A visible range an object was given: its axes and its ends.
struct SVisible {
  AxisSet axes;
  double min, max;
  bool operator==(const SVisible&) const = default;
};

// Coordinates that record the visible ranges they are given.
struct RecordingCoordinates : CCoordinateObject {
  RecordingCoordinates() : CCoordinateObject(true) {}
  // Records before passing on, so the ranges still take effect as in the real class.
  void SetView(AxisSet mask, double viewMin, double viewMax) override {
    given.push_back({mask, viewMin, viewMax});
    CCoordinateObject::SetView(mask, viewMin, viewMax);
  }
  std::vector<SVisible> given;
};

struct FakePlotView : IPlotView {
  FakePlotView() : pair(0, 1, 0, 1, 0.1, 0.1, 0.3, 0.1, 0, 0, 0, 0, 0, true) {}

  CCursorPair& GetCursorPair() override { return pair; }
  void EnableCursors(bool first, bool second) override {
    // Counted even when nothing changes, so a test can see whether a settings gate let the call
    // through.
    ++cursorApplications;
    pair.Enable(first, second);
  }
  CCoordinateObject& GetCoordinates() override { return coordinates; }
  // The range mode; switched off, what overviewZoom asks for, once.
  CGraphZoom::Ranges SwitchOverview(RangeMode mode) override {
    ++overviewSwitches;
    coordinates.SetRangeMode(mode);
    // Switching the overview on leaves overviewZoom in place; the next switching off hands it out
    // and empties it, so a second one returns no ranges.
    return mode == RangeMode::kOverview ? CGraphZoom::Ranges{} : std::exchange(overviewZoom, {});
  }
  void SetPlayCursor(int state, platform::Color color) override { playState = state, playColor = color; }
  void SetBackgrounds(platform::Color screen, platform::Color print) override {
    background = screen, printBackground = print;
  }
  void SetOptions(bool tips, int mode, bool logX, const platform::Font& f) override {
    valueTips = tips, selectMode = mode, logarithmicX = logX, font = f;
  }
  void SetRotation(int degrees) override { rotation = degrees; }
  void SetMirror(int bits) override { mirror = bits; }
  void Invalidate(bool) override { ++invalidations; }
  // Objects are neither owned nor checked for duplicates; RemoveObject takes out the first match
  // and ignores one that is not there.
  void AddObject(CGraphObject* object, bool atTail) override {
    objects.insert(atTail ? objects.end() : objects.begin(), object);
  }
  bool HasObject(const CGraphObject* object) const override {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
  }
  void RemoveObject(CGraphObject* object) override {
    if (auto at = std::find(objects.begin(), objects.end(), object); at != objects.end()) objects.erase(at);
  }
  void SetDirectPaint(bool direct) override { directPaint = direct; }

  CCursorPair pair;
  RecordingCoordinates coordinates;
  CGraphZoom::Ranges overviewZoom;
  // The start values tell an untouched field from one set to zero: after SetRotation(0) rotation
  // is 0, without a call it stays -1.
  int playState = -1;
  platform::Color playColor = kUntouched, background = kUntouched, printBackground = kUntouched;
  bool valueTips = false, logarithmicX = false, directPaint = false;
  int selectMode = -1, rotation = -1, mirror = -1, invalidations = 0;
  int cursorApplications = 0, overviewSwitches = 0;
  platform::Font font;
  std::vector<CGraphObject*> objects;
};

// One view's decorations, made as a new graph makes them.
struct FakeViewObjects {
  FakeViewObjects() {
    // The order fixes the indices that Objects passes on: labels[2] and scales[4] both sit on
    // kSideZLeft. The x labels are not among them because the graph itself holds those, as xTop
    // and xBottom.
    const uint32_t labelSides[] = {kSideLeft, kSideRight, kSideZLeft, kSideZRight};
    const uint32_t scaleSides[] = {kSideLeft, kSideRight, kSideTop, kSideBottom, kSideZLeft, kSideZRight};
    for (int i = 0; i < 4; ++i)
      labels[i] = std::make_unique<CLabel>(-1, 1, -1, 0.2, platform::Font{}, 0, 0, labelSides[i], L"");
    for (int i = 0; i < 6; ++i) scales[i] = std::make_unique<CScale>(SScaleSettings{.side = scaleSides[i]});
    grids[0] = std::make_unique<CGrid>(-1, 1, -1, 0.2, kSideBottom, platform::Pen{}, 0);
    grids[1] = std::make_unique<CGrid>(-1, 1, -1, 0.2, kSideLeft, platform::Pen{}, 0);
  }
  // The pointers stay good as long as this object does; ownership remains with the members.
  SViewObjects Objects() {
    SViewObjects o;
    o.plot = &plot;
    for (int i = 0; i < 4; ++i) o.labels[i] = labels[i].get();
    for (int i = 0; i < 6; ++i) o.scales[i] = scales[i].get();
    for (int i = 0; i < 2; ++i) o.grids[i] = grids[i].get();
    o.segments = &segments;
    o.markers = &markers;
    return o;
  }

  FakePlotView plot;
  std::unique_ptr<CLabel> labels[4];
  std::unique_ptr<CScale> scales[6];
  std::unique_ptr<CGrid> grids[2];
  CSegments segments{-1, 1, -1, 1, {}, 0, 0, true, 20};
  CMarkers markers{-1, 1, -1, 1, {}, 0, 0, 10};
};

// The graph's view is a real one: the coordinates of view 1's plot record
// what each zoom hands the objects.
struct FakeGraph : IGraphSettingsTarget {
  FakeGraph() {
    view.AttachPlotCoordinates(0, &views[0].plot.coordinates);
    // Attaching may already record a range; clearing leaves Visible with what later zooms hand
    // over.
    views[0].plot.coordinates.given.clear();
  }
  // views is declared after view and so destroyed first; detaching here keeps the view from
  // holding a pointer to coordinates that are gone.
  ~FakeGraph() override { view.AttachPlotCoordinates(0, nullptr); }

  CText* GetTitle() override { return &title; }
  // Whatever is neither x nor y gets the z title.
  CText* GetAxisTitle(AxisIndex axis) override { return axis == kAxisX ? &xTitle : axis == kAxisY ? &yTitle : &zTitle; }
  CLabel* GetXLabels(bool top) override { return top ? &xTop : &xBottom; }
  SViewObjects GetViewObjects(int view) override { return views[view].Objects(); }
  // The span looks into the vector itself, so adding to sets afterwards can invalidate it.
  std::span<CDataSet* const> GetDataSets() override { return sets; }
  std::span<CFunction* const> GetFunctions() override { return functions; }
  void SetFrameBackgrounds(int view, platform::Color screen, platform::Color print, platform::Color bars) override {
    frames.push_back({view, screen, print, bars});
  }
  int GetActiveView() const override { return activeView; }
  platform::Color GetActivationColor() const override { return 0x0000FF; }
  void InvalidateGraph(bool) override { ++graphInvalidations; }
  void RecalcLayout() override { ++layouts; }
  void FocusDisplay() override { ++focus; }

  // What the zooms handed the objects.
  std::vector<SVisible>& Visible() { return views[0].plot.coordinates.given; }

  struct Frame {
    int view;
    platform::Color screen, print, bars;
    bool operator==(const Frame&) const = default;
  };
  CGraphView view;
  CText title{L"sample title\r\nline 2", {}, 0, 0, 0x14};
  CText xTitle{L"sample x title", {}, 0, 0, 0x10}, yTitle{L"sample y title", {}, 0, 0, 1};
  CText zTitle{L"sample z title", {}, 0, 0, 0};
  CLabel xTop{-1, 1, -1, 0.2, {}, 0, 0, kSideTop, L""}, xBottom{-1, 1, -1, 0.2, {}, 0, 0, kSideBottom, L""};
  // Only views[0] has its coordinates attached to view, so zooms leave no record in the other
  // seven.
  FakeViewObjects views[8];
  std::vector<CDataSet*> sets;
  std::vector<CFunction*> functions;
  std::vector<Frame> frames;
  int activeView = -1, graphInvalidations = 0, layouts = 0, focus = 0;
};

