#include "graph/decoration_settings.h"

#include <algorithm>

#include "graph/cursor_pair.h"
#include "graph/graph_sides.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/plot_settings.h"
#include "graph/scale.h"
#include "graph/segments.h"

namespace {

enum class Axis { kX, kY, kZ, kNone };

Axis AxisOfSide(int32_t side) {
  switch (side) {
    case 1:
    case 4: return Axis::kX;
    case 2:
    case 8: return Axis::kY;
    case 16:
    case 32: return Axis::kZ;
    default: return Axis::kNone;
  }
}

// The block of a side's axis; a side of no axis takes x.
int AxisIndex(Axis axis) { return axis == Axis::kY ? 1 : axis == Axis::kZ ? 2 : 0; }

bool Gate(const SSPGraphSettings& settings, uint32_t groups) {
  return (settings.ChangeBits() & (groups | kChangedRanges)) != 0;
}

int32_t TurnedSide(const SSPGraphSettings& settings, const CLabellingObject& object) {
  return MapSideForRotation(settings.m_nRotation, static_cast<int32_t>(object.GetSide()));
}

void TurnAndMirror(const SSPGraphSettings& settings, CGraphObject& object) {
  object.SetRotation(settings.m_nRotation);
  object.SetMirror(settings.m_nMirror);
}

// The full ranges of x and y; the graph's view gives the visible ones.
void SetMarkRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  object.SetRange(CCoordinateObject::kX, s.m_xRange.dMin, s.m_xRange.dMax);
  object.SetRange(CCoordinateObject::kY, s.m_yRange.dMin, s.m_yRange.dMax);
}

}  // namespace

void ApplyScale(const SSPGraphSettings& s, CScale& scale) {
  if (!Gate(s, kChangedScales | kChangedViews)) return;  // a view shown later needs its scales
  const int32_t side = TurnedSide(s, scale);
  const Axis axis = AxisOfSide(side);
  if ((side & s.GetSidePlacement(1, side)) == 0) {
    scale.SetVisible(false);
    return;
  }
  scale.SetVisible(true);
  scale.SetTickLengths(s.m_nMajorTickLen, s.m_nMinorTickLen);
  scale.SetPen(s.m_lpScale);
  scale.SetPrintColor(s.m_crScalePrint);
  TurnAndMirror(s, scale);
  if (axis == Axis::kZ) scale.SetAnchor(s.m_dDepthX < 0 ? 10 : 9);
  const int32_t subTicks = axis == Axis::kY ? s.m_nYSubTicks : axis == Axis::kZ ? s.m_nZSubTicks : s.m_nXSubTicks;
  scale.SetSubdivisions(std::max(0, subTicks));
  ApplyScaleRange(s, scale);
}

void ApplyScaleRange(const SSPGraphSettings& s, CScale& scale) {
  if (!scale.IsVisible()) return;  // it takes its range when shown
  const Axis axis = AxisOfSide(TurnedSide(s, scale));
  const int index = AxisIndex(axis);
  const SViewRange shown = s.GetShownRange(index);
  const SAxisRange& range = s.Range(index);
  const STickValues& major = axis == Axis::kY ? s.m_yMajorTicks : axis == Axis::kZ ? s.m_zMajorTicks : s.m_xMajorTicks;
  const STickValues& minor = axis == Axis::kY ? s.m_yMinorTicks : axis == Axis::kZ ? s.m_zMinorTicks : s.m_xMinorTicks;
  scale.SetRangeAndTicks(shown.low, shown.high, range.dTickOrigin, range.dTickStep, major, minor);
}

void ApplyLabels(const SSPGraphSettings& s, CLabel& label) {
  if (!Gate(s, kChangedLabels | kChangedViews)) return;
  const int32_t side = TurnedSide(s, label);
  const Axis axis = AxisOfSide(side);
  // Unlike scales, labels look at the placement alone.
  if (axis == Axis::kNone || s.GetSidePlacement(2, side) == 0) {
    label.SetVisible(false);
    return;
  }
  label.SetVisible(true);
  label.SetFont(s.m_lfLabel);
  label.SetColors(s.m_crLabel, s.m_crLabelPrint);
  TurnAndMirror(s, label);
  if (axis == Axis::kZ) {
    const bool inverted = s.m_zRange.bInverted;
    label.SetAnchor(s.m_dDepthX >= 0 ? (inverted ? 6 : 9) : (inverted ? 5 : 10));
  }
  const int32_t unitShown = axis == Axis::kY ? s.m_bYUnit : axis == Axis::kZ ? s.m_bZUnit : s.m_bXUnit;
  const std::wstring& unit = axis == Axis::kY ? s.m_strYUnit : axis == Axis::kZ ? s.m_strZUnit : s.m_strXUnit;
  label.SetCaption(unitShown ? unit : std::wstring());
  ApplyLabelRange(s, label);
}

void ApplyLabelRange(const SSPGraphSettings& s, CLabel& label) {
  if (!label.IsVisible()) return;
  const Axis axis = AxisOfSide(TurnedSide(s, label));
  if (axis == Axis::kNone) return;
  const SViewRange shown = s.GetShownRange(AxisIndex(axis));
  const SAxisRange& range = s.Range(AxisIndex(axis));
  const SAxisLabels& user = axis == Axis::kY ? s.m_yLabels : axis == Axis::kZ ? s.m_zLabels : s.m_xLabels;
  label.SetFormat(range.strFormat);  // without one, the step's decimals
  label.SetLabels(shown.low, shown.high, range.dTickOrigin, range.dTickStep, user);
}

void ApplyGrid(const SSPGraphSettings& s, CGrid& grid) {
  if (!Gate(s, kChangedGrids | kChangedViews)) return;
  const Axis axis = AxisOfSide(TurnedSide(s, grid));
  const int32_t mask = s.m_nGridMask;
  if (axis == Axis::kZ) {
    grid.SetVisible(false);
    return;
  }
  // Grid switches: bit 4 the major lines, bit 5 the minor ones.
  const bool atY = axis == Axis::kY;
  const int32_t major = atY ? mask & 1 : (mask >> 1) & 1;
  const int32_t minor = atY ? (mask >> 2) & 1 : (mask >> 3) & 1;
  const bool visible = atY ? major != 0 : (major | minor) != 0;
  grid.SetVisible(visible);
  if (!visible) return;
  grid.SetAnchor(atY ? 1 : 8);
  grid.SetSwitches(major << 4 | minor << 5);
  grid.SetPen(s.m_lpGrid);
  grid.SetPrintColor(s.m_crGridPrint);
  TurnAndMirror(s, grid);
  ApplyGridRange(s, grid);
}

void ApplyGridRange(const SSPGraphSettings& s, CGrid& grid) {
  if (!grid.IsVisible()) return;
  const Axis axis = AxisOfSide(TurnedSide(s, grid));
  if (axis == Axis::kZ) return;
  const bool atY = axis == Axis::kY;
  const SViewRange shown = s.GetShownRange(atY ? 1 : 0);
  const SAxisRange& range = s.Range(atY ? 1 : 0);
  grid.SetRangeAndTicks(shown.low, shown.high, range.dTickOrigin, range.dTickStep,
                        atY ? s.m_yMajorGrid : s.m_xMajorGrid, atY ? s.m_yMinorGrid : s.m_xMinorGrid);
}

void ApplySegments(const SSPGraphSettings& s, CSegments& segments) {
  if (!Gate(s, kChangedSegments)) return;
  segments.SetVisible(s.m_bSegments != 0);
  if (!s.m_bSegments) return;
  SetMarkRanges(s, segments);
  segments.SetLaneMode(s.m_bSegmentsOption != 0);
  segments.SetFont(s.m_lfSegment);
  segments.SetScreenColor(s.m_crSegment);
  segments.SetPrintColor(s.m_crSegmentPrint);
  TurnAndMirror(s, segments);
}

void ApplyMarkers(const SSPGraphSettings& s, CMarkers& markers) {
  if (!Gate(s, kChangedMarkers)) return;
  markers.SetVisible(s.m_bMarkers != 0);
  if (!s.m_bMarkers) return;
  markers.SetFont(s.m_lfMarker);
  markers.SetScreenColor(s.m_crMarker);
  markers.SetPrintColor(s.m_crMarkerPrint);
  SetMarkRanges(s, markers);  // markers are never turned nor mirrored
}

void ApplyRangeMode(const SSPGraphSettings& s, IPlotView& view) {
  if (Gate(s, kChangedViewLook)) view.GetCoordinates().SetRangeMode(s.m_bOverview ? 1 : 0);
}

void ApplyCursors(const SSPGraphSettings& s, IPlotView& view) {
  if (!Gate(s, kChangedViewLook)) return;
  CCursorPair& pair = view.GetCursorPair();
  view.EnableCursors(s.m_bCursor1 != 0, s.m_bCursor2 != 0);
  if (!s.m_bCursor1) pair.First().ClearDragMode();
  if (!s.m_bCursor2) pair.Second().ClearDragMode();
  pair.SetStyle(s.m_nCursorStyle);
  pair.SetConnector(s.m_bCursorOption != 0);
  // Which way values grow: up or down, right or left.
  const int direction = (s.m_yRange.bInverted ? 4 : 8) | (s.m_xRange.bInverted ? 2 : 1);
  for (CCursor* cursor : {&pair.First(), &pair.Second()}) {
    cursor->SetScreenColors(s.m_crCursor, s.m_crCursorActive);
    cursor->SetPrintColors(s.m_crCursorPrint, s.m_crCursorActivePrint);
    cursor->SetUnits(s.m_bXUnit ? s.m_strXUnit : std::wstring(), s.m_bYUnit ? s.m_strYUnit : std::wstring());
    cursor->SetPlacement(direction);
    cursor->SetClampMode(s.m_nCursorClamp);
  }
  view.SetPlayCursor(s.m_nPlayCursorStyle, s.m_crPlayCursor);
  ApplyFullRanges(s, view.GetCoordinates());
  view.SetBackgrounds(s.m_crViewBack, s.m_crViewBackPrint);
  view.SetOptions(s.m_bCursorValues != 0, s.m_nSelectMode, s.m_bXLogarithmic, s.m_lfView);
  view.SetRotation(s.m_nRotation);
  view.SetMirror(s.m_nMirror);
}
