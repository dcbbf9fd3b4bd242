/*
 * Carries a graph's settings record over to its decorations and plot view. An object first passes
 * a gate on the record's change bits; scales, labels and grids then find their axis from their
 * side as the rotation turns it. A decoration that is switched off is hidden and otherwise left as
 * it was. Scales, labels and grids that are shown take their look first and their range last.
 * Their range functions check no change bits, so they can also follow a zoom alone, and they skip
 * hidden objects.
 */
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
#include "graph/tick_values.h"

namespace {

// The range block of a side's axis; a side of no axis takes x.
int RangeIndex(size_t axis) { return axis == kAxisCount ? 0 : static_cast<int>(axis); }

// The regular ticks of what an axis shows, computed at each application:
// kept in the settings, they would make a copy taken before a zoom differ
// from the zoomed record in more than the zoom.
struct SRegularTicks {
  double origin = 0.0, step = 0.0;
};
SRegularTicks RegularTicks(SViewRange shown) {
  SRegularTicks ticks;
  ComputeNiceTicks(shown.low, shown.high, 5, ticks.origin, ticks.step);
  return ticks;
}

bool Gate(const SSPGraphSettings& settings, uint32_t groups) {
  // A changed range opens every gate, whichever groups the caller names.
  return (settings.ChangeBits() & (groups | kChangedRanges)) != 0;
}

// Nothing here changes the object's own side; the record is looked up by the side it has after
// rotation.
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
  const size_t axis = AxisOfSide(side);
  // The placement is a set of side bits: the scale shows only when its own turned side is among
  // them.
  if ((side & s.GetSidePlacement(1, side)) == 0) {
    scale.SetVisible(false);
    return;
  }
  const SScaleLook& look = s.m_appearance.m_scales;
  scale.SetVisible(true);
  scale.SetTickLengths(look.nMajorTickLen, look.nMinorTickLen);
  scale.SetPen(look.pen);
  scale.SetPrintColor(look.crPrint);
  TurnAndMirror(s, scale);
  if (axis == kAxisZ) scale.SetAnchor(s.m_dDepthX < 0 ? 10 : 9);
  scale.SetSubdivisions(std::max(0, s.m_appearance.m_axes[axis].nSubTicks));
  // Comes after SetVisible(true), since ApplyScaleRange returns at once for a hidden scale.
  ApplyScaleRange(s, scale);
}

void ApplyScaleRange(const SSPGraphSettings& s, CScale& scale) {
  if (!scale.IsVisible()) return;  // it takes its range when shown
  const size_t axis = AxisOfSide(TurnedSide(s, scale));
  const SViewRange shown = s.GetShownRange(RangeIndex(axis));
  // Taken from the visible range, not the full one, so the ticks follow a zoom.
  const SRegularTicks ticks = RegularTicks(shown);
  // A side of no axis falls through to the x lists here, matching RangeIndex, which gives it the x
  // range.
  const STickValues& major = axis == kAxisY ? s.m_yMajorTicks : axis == kAxisZ ? s.m_zMajorTicks : s.m_xMajorTicks;
  const STickValues& minor = axis == kAxisY ? s.m_yMinorTicks : axis == kAxisZ ? s.m_zMinorTicks : s.m_xMinorTicks;
  scale.SetRangeAndTicks(shown.low, shown.high, ticks.origin, ticks.step, major, minor);
}

void ApplyLabels(const SSPGraphSettings& s, CLabel& label) {
  if (!Gate(s, kChangedLabels | kChangedViews)) return;
  const int32_t side = TurnedSide(s, label);
  const size_t axis = AxisOfSide(side);
  // Unlike scales, labels look at the placement alone.
  if (axis == kAxisCount || s.GetSidePlacement(2, side) == 0) {
    label.SetVisible(false);
    return;
  }
  label.SetVisible(true);
  label.SetFont(s.m_appearance.m_labels.font);
  label.SetColors(s.m_appearance.m_labels.colors.screen, s.m_appearance.m_labels.colors.print);
  TurnAndMirror(s, label);
  if (axis == kAxisZ) {
    const bool inverted = s.m_zRange.bInverted;
    // For an upright z range the anchors are those of the z scale, 9 or 10 by the sign of the
    // depth; an inverted one takes 6 or 5 instead.
    label.SetAnchor(s.m_dDepthX >= 0 ? (inverted ? 6 : 9) : (inverted ? 5 : 10));
  }
  const std::wstring& unit = axis == kAxisY ? s.m_strYUnit : axis == kAxisZ ? s.m_strZUnit : s.m_strXUnit;
  // An empty caption replaces a unit that was set earlier.
  label.SetCaption(s.m_appearance.m_axes[axis].bUnit ? unit : std::wstring());
  ApplyLabelRange(s, label);
}

void ApplyLabelRange(const SSPGraphSettings& s, CLabel& label) {
  if (!label.IsVisible()) return;
  const size_t axis = AxisOfSide(TurnedSide(s, label));
  if (axis == kAxisCount) return;
  const SViewRange shown = s.GetShownRange(RangeIndex(axis));
  const SAxisRange& range = s.Range(RangeIndex(axis));
  const SAxisLabels& user = axis == kAxisY ? s.m_yLabels : axis == kAxisZ ? s.m_zLabels : s.m_xLabels;
  // Computed as for the scale of the same axis, so labels and ticks fall on the same values.
  const SRegularTicks ticks = RegularTicks(shown);
  label.SetFormat(range.strFormat);  // without one, the step's decimals
  label.SetLabels(shown.low, shown.high, ticks.origin, ticks.step, user);
}

void ApplyGrid(const SSPGraphSettings& s, CGrid& grid) {
  if (!Gate(s, kChangedGrids | kChangedViews)) return;
  const size_t axis = AxisOfSide(TurnedSide(s, grid));
  const SGridLook& look = s.m_appearance.m_grid;
  // There is no z grid. ApplyGridRange turns that axis away too, as it would otherwise take it for
  // x.
  if (axis == kAxisZ) {
    grid.SetVisible(false);
    return;
  }
  // Grid switches: bit 4 the major lines, bit 5 the minor ones.
  const bool atY = axis == kAxisY;
  // The mask holds y major, x major, y minor and x minor in bits 0 to 3. With 6 the x grid gets
  // major 1 and minor 0, switches 16, while the y grid has only minor lines and is hidden; with 8
  // the x grid shows minor lines alone, switches 32.
  const int32_t major = atY ? look.nMask & 1 : (look.nMask >> 1) & 1;
  const int32_t minor = atY ? (look.nMask >> 2) & 1 : (look.nMask >> 3) & 1;
  const bool visible = atY ? major != 0 : (major | minor) != 0;
  grid.SetVisible(visible);
  if (!visible) return;
  grid.SetAnchor(atY ? 1 : 8);
  grid.SetSwitches(major << 4 | minor << 5);
  grid.SetPen(look.pen);
  grid.SetPrintColor(look.crPrint);
  TurnAndMirror(s, grid);
  ApplyGridRange(s, grid);
}

void ApplyGridRange(const SSPGraphSettings& s, CGrid& grid) {
  if (!grid.IsVisible()) return;
  const size_t axis = AxisOfSide(TurnedSide(s, grid));
  if (axis == kAxisZ) return;
  const bool atY = axis == kAxisY;
  const SViewRange shown = s.GetShownRange(atY ? 1 : 0);
  const SRegularTicks ticks = RegularTicks(shown);
  grid.SetRangeAndTicks(shown.low, shown.high, ticks.origin, ticks.step,
                        atY ? s.m_yMajorGrid : s.m_xMajorGrid, atY ? s.m_yMinorGrid : s.m_xMinorGrid);
}

void ApplySegments(const SSPGraphSettings& s, CSegments& segments) {
  if (!Gate(s, kChangedSegments)) return;
  const SSegmentsLook& look = s.m_appearance.m_segments;
  segments.SetVisible(look.bShown != 0);
  if (!look.bShown) return;
  SetMarkRanges(s, segments);
  segments.SetLaneMode(look.bLanes != 0);
  segments.SetFont(look.font);
  segments.SetScreenColor(look.colors.screen);
  segments.SetPrintColor(look.colors.print);
  TurnAndMirror(s, segments);
}

void ApplyMarkers(const SSPGraphSettings& s, CMarkers& markers) {
  if (!Gate(s, kChangedMarkers)) return;
  const SShownTextLook& look = s.m_appearance.m_markers;
  markers.SetVisible(look.bShown != 0);
  if (!look.bShown) return;
  markers.SetFont(look.font);
  markers.SetScreenColor(look.colors.screen);
  markers.SetPrintColor(look.colors.print);
  SetMarkRanges(s, markers);  // markers are never turned nor mirrored
}

void ApplyRangeMode(const SSPGraphSettings& s, IPlotView& view) {
  if (Gate(s, kChangedViewLook)) view.GetCoordinates().SetRangeMode(s.m_bOverview ? 1 : 0);
}

void ApplyCursors(const SSPGraphSettings& s, IPlotView& view) {
  // One gate covers the whole plot view: backgrounds, options, rotation and mirror are renewed
  // together with the cursors.
  if (!Gate(s, kChangedViewLook)) return;
  CCursorPair& pair = view.GetCursorPair();
  view.EnableCursors(s.m_bCursor1 != 0, s.m_bCursor2 != 0);
  // A cursor switched off gives up its drag mode, so none is left over when it comes back.
  if (!s.m_bCursor1) pair.First().ClearDragMode();
  if (!s.m_bCursor2) pair.Second().ClearDragMode();
  pair.SetStyle(s.m_nCursorStyle);
  pair.SetConnector(s.m_bCursorOption != 0);
  // Which way values grow: up or down, right or left.
  const int direction = (s.m_yRange.bInverted ? 4 : 8) | (s.m_xRange.bInverted ? 2 : 1);
  const auto& axes = s.m_appearance.m_axes;
  for (CCursor* cursor : {&pair.First(), &pair.Second()}) {
    cursor->SetScreenColors(s.m_crCursor, s.m_crCursorActive);
    cursor->SetPrintColors(s.m_crCursorPrint, s.m_crCursorActivePrint);
    // A unit that is switched off is still passed, as an empty string, so that an earlier one does
    // not stay.
    cursor->SetUnits(axes[kAxisX].bUnit ? s.m_strXUnit : std::wstring(),
                     axes[kAxisY].bUnit ? s.m_strYUnit : std::wstring());
    cursor->SetPlacement(direction);
    cursor->SetClampMode(s.m_nCursorClamp);
  }
  view.SetPlayCursor(s.m_nPlayCursorStyle, s.m_crPlayCursor);
  ApplyFullRanges(s, view.GetCoordinates());
  view.SetBackgrounds(s.m_appearance.m_viewBack.screen, s.m_appearance.m_viewBack.print);
  view.SetOptions(s.m_bCursorValues != 0, s.m_nSelectMode, s.m_bXLogarithmic, s.m_appearance.m_viewTexts.font);
  view.SetRotation(s.m_nRotation);
  view.SetMirror(s.m_nMirror);
}
