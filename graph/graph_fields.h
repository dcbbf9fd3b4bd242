#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graph/graph_appearance.h"
#include "graph/graph_sides.h"
#include "graph/tick_values.h"
#include "platform/draw/drawing_context.h"

// The value range of one axis of a graph. Its zoom window belongs to the
// graph's view (SSPGraphSettings::GetVisibleRange), and the regular ticks
// follow what is shown, so neither is kept here.
struct SAxisRange {
  double dMin = 0.0, dMax = 0.0;
  bool bInverted = false;  // z: only where the z labels stand
  std::wstring strFormat;  // printf format of the tick labels
  bool operator==(const SAxisRange&) const = default;
};

// What a graph's settings hold of one axis besides its look: its title and
// unit, the user's labels, the ticks of its scales and the lines of its grid
// (z has none), and its range.
struct SAxisSettings {
  std::wstring strTitle;
  std::wstring strUnit;
  SAxisLabels labels;
  STickValues majorTicks, minorTicks;
  STickValues majorGrid, minorGrid;
  SAxisRange range;
  bool operator==(const SAxisSettings&) const = default;
};

// An axis of a new graph: its range and nothing else.
inline SAxisSettings NewAxis(double min, double max) {
  SAxisSettings axis;
  axis.range.dMin = min;
  axis.range.dMax = max;
  return axis;
}

// The fields of a graph's settings that an assignment compares one by one,
// with the values of a new graph. SSPGraphSettings::Assign copies each by
// name with the change bits of its group (graph/settings_changes.h), and
// counts them: a field added here does not compile until Assign takes it.
struct SGraphFields {
  // What a display gives all its graphs.
  SGraphAppearance m_appearance;
  std::wstring m_strTitle;  // one or two lines separated by "\n"
  std::array<SAxisSettings, kAxisCount> m_axes{NewAxis(0.0, 20.0), NewAxis(-1.0, 1.0), NewAxis(0.0, 10.0)};
  bool m_bXLogarithmic = false;  // cursor read-outs show 10 to the x value
  double m_dDepthX = 0.5;        // waterfall depth shift -1 .. 1; below 0 moves the z axis across
  double m_dDepthY = 0.5;        // 0 .. 1
  bool m_bZUsed = false;
  bool m_bOverview = false;  // plots over the full range instead of the zoom window
  int32_t m_nRotation = 0;   // 0, 90, 180 or 270
  int32_t m_nMirror = 0;     // 1 mirrors x, 2 mirrors y
  int32_t m_nViewMask = 1;   // bit n-1: view n shown
  int32_t m_nViewGap = 5;
  int32_t m_bCursor1 = 0, m_bCursor2 = 0;
  int32_t m_nCursorStyle = 0;
  int32_t m_bCursorOption = 0;
  int32_t m_nCursorDataSet = -1;  // index of the data set the cursors follow; -1 none
  int32_t m_bCursorLink = 1;
  int32_t m_bCursorValues = 1;
  platform::Color m_crCursor = platform::Rgb(255, 0, 0), m_crCursorPrint = 0;
  platform::Color m_crCursorActive = platform::Rgb(128, 0, 0), m_crCursorActivePrint = 0;
  int32_t m_nCursorClamp = 2;  // 0 none, 1 full range, 2 visible range
  int32_t m_nPlayCursorStyle = 0;
  platform::Color m_crPlayCursor = platform::Rgb(0, 128, 0);
  int32_t m_bPlayCursorAtY = 0;
  int32_t m_nSelectMode = 0;
  bool operator==(const SGraphFields&) const = default;
};
