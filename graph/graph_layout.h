#pragma once

#include <array>
#include <cstdint>

#include "graph/graph_sides.h"
#include "platform/draw/drawing_context.h"

// Where a graph places its title, axis titles, label strips, scales and up
// to eight plot areas: a plane layout, or a waterfall layout when view 1
// shows a waterfall plot.

constexpr int kGraphViews = 8;

// The windows of the whole graph.
enum class SingleWindow { kTitle, kXTopTitle, kXBottomTitle, kXTopLabels, kXBottomLabels, kCount };
// The windows around each view, in the order the graph makes them.
enum class FrameWindow {
  kYLeftTitle,
  kYRightTitle,
  kZLeftTitle,
  kZRightTitle,
  kYLeftLabels,
  kYRightLabels,
  kZLeftLabels,
  kZRightLabels,
  kXTopScale,
  kXBottomScale,
  kYLeftScale,
  kYRightScale,
  kZLeftScale,
  kZRightScale,
  kLeftActivate,
  kRightActivate,
  kCount
};
constexpr int kSingleWindows = static_cast<int>(SingleWindow::kCount);
constexpr int kFrameWindows = static_cast<int>(FrameWindow::kCount);

// What the layout reads of the graph's settings and state.
struct SGraphLayoutSettings {
  uint32_t viewMask = 1;  // bit v-1: view v is shown
  bool title = true;      // the title-visible flag
  int marginTop = 0;      // Mv
  int marginSide = 0;     // Mh
  int majorTickLen = 5;
  int minorTickLen = 2;
  int viewGap = 0;
  // Placements (sums of side codes) of the axis parts.
  uint32_t xTitleSide = 0, yTitleSide = 0, zTitleSide = 0;
  uint32_t xLabelSide = 0, zLabelSide = 0;
  uint32_t xScaleSide = 0, zScaleSide = 0;
  double depthX = 0, depthY = 0;
  // The answers of the axis-part visibility test (the settings' own test,
  // rotation applied), as sums of the sides 1..8 where the part is shown.
  uint32_t shownTitles = 0, shownScales = 0, shownLabels = 0;
  bool showActivationBars = true;
  int activationBarWidth = 2;  // B
  uint32_t waterfallViews = 0;  // bit v-1: view v shows a waterfall plot
  // The fonts the layout measures with (tenths of a point, named faces).
  platform::Font titleFont, labelFont;
  int titleLines = 1;  // lines of the title text
};

// Text sizes the layout depends on, measured on a drawing context of the
// surface (or given by tests).
struct SLayoutMetrics {
  int ha = 0, wa = 0;  // the alphabet and digits in the title font
  int titleH = 0;      // title lines x ha x 1.2, truncated
  int lw = 0, lh = 0;  // "55:55:55.555" in the label font
};

SLayoutMetrics MeasureLayoutMetrics(platform::DrawingContext& dc, const SGraphLayoutSettings& settings);

struct SPlacedWindow {
  platform::Rect rect;
  bool shown = false;
  bool placed = false;  // false: the layout left the window where it was
};

struct SViewLayout {
  SPlacedWindow view;
  std::array<SPlacedWindow, kFrameWindows> frames;
  SPlacedWindow& Frame(FrameWindow w) { return frames[static_cast<int>(w)]; }
  const SPlacedWindow& Frame(FrameWindow w) const { return frames[static_cast<int>(w)]; }
};

struct SGraphLayout {
  bool waterfall = false;
  std::array<SPlacedWindow, kSingleWindows> singles;
  std::array<SViewLayout, kGraphViews> views;
  SPlacedWindow& Single(SingleWindow w) { return singles[static_cast<int>(w)]; }
  const SPlacedWindow& Single(SingleWindow w) const { return singles[static_cast<int>(w)]; }
};

// Places every window in the client rectangle. Views whose bit is clear
// keep placed = false; in the plane layout the z windows are hidden.
SGraphLayout ComputeGraphLayout(const platform::Rect& client, const SGraphLayoutSettings& settings,
                                const SLayoutMetrics& metrics);
