/*
 * Carries a graph's settings over to its scales, labels, grids, segments, markers and cursors.
 * Each gated function first asks Reapplies whether the change bits concern its part, then hides
 * the object or shows it and sets its look. For scales, labels and grids the turned side selects
 * the axis, and a separate range function, which also serves a zoom, sets the range and ticks
 * last. That function does nothing for a hidden object, so visibility has to be set before it is
 * called.
 */
#include "graph/settings_to_decorations.h"

#include <algorithm>

#include "graph/cursor_pair.h"
#include "graph/graph_sides.h"
#include "graph/grid.h"
#include "graph/label.h"
#include "graph/markers.h"
#include "graph/scale.h"
#include "graph/segments.h"
#include "graph/settings_to_plots.h"
#include "graph/tick_values.h"

namespace {

// The axis whose settings a side's object shows; a side of no axis takes x.
AxisIndex ShownAxis(AxisIndex axis) { return axis == kAxisCount ? kAxisX : axis; }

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

// The object keeps its own side; only the lookup is turned. Placement and axis settings must
// therefore be read with this result, not with GetSide.
int32_t TurnedSide(const SSPGraphSettings& settings, const CLabellingObject& object) {
  return MapSideForRotation(settings.m_nRotation, static_cast<int32_t>(object.GetSide()));
}

void TurnAndMirror(const SSPGraphSettings& settings, CGraphObject& object) {
  object.SetRotation(settings.m_nRotation);
  object.SetMirror(settings.m_nMirror);
}

// The full ranges of x and y, and which of them the marks map on: in the
// overview the full ones, as the plots beneath them do. The graph's view
// gives the visible ones.
void SetMarkRanges(const SSPGraphSettings& s, CCoordinateObject& object) {
  for (AxisIndex axis : {kAxisX, kAxisY}) {
    const SAxisRange& range = s.m_axes[axis].range;
    object.SetRange(AxisBit(axis), range.dMin, range.dMax);
  }
  object.SetRangeMode(s.GetRangeMode());
}

}  // namespace

void ApplyScale(const SSPGraphSettings& s, CScale& scale) {
  if (!Reapplies(s, GraphPart::kScales)) return;
  const int32_t side = TurnedSide(s, scale);
  const AxisIndex axis = AxisOfSide(side);
  // Sides are bits here: the scale shows only if the bit of its turned side is set in the
  // placement.
  if ((side & s.GetSidePlacement(AxisPart::kScale, side)) == 0) {
    scale.SetVisible(false);
    return;
  }
  const SScaleLook& look = s.m_appearance.m_scales;
  scale.SetVisible(true);
  scale.SetTickLengths(look.nMajorTickLen, look.nMinorTickLen);
  scale.SetPen(look.pen);
  scale.SetPrintColor(look.crPrint);
  TurnAndMirror(s, scale);
  // The anchor of a z scale depends on the sign of the depth alone, whereas a z label also looks
  // at whether the axis is inverted.
  if (axis == kAxisZ) scale.SetAnchor(s.m_dDepthX < 0 ? 10 : 9);
  // A negative count of minor intervals is taken as none.
  scale.SetSubdivisions(std::max(0, s.m_appearance.m_axes[axis].nSubTicks));
  ApplyScaleRange(s, scale);
}

void ApplyScaleRange(const SSPGraphSettings& s, CScale& scale) {
  if (!scale.IsVisible()) return;  // it takes its range when shown
  const AxisIndex axis = ShownAxis(AxisOfSide(TurnedSide(s, scale)));
  // The regular ticks are computed from the range actually shown, so they follow the zoom; the
  // user's own tick lists are handed over beside them.
  const SViewRange shown = s.GetShownRange(axis);
  const SRegularTicks ticks = RegularTicks(shown);
  scale.SetRangeAndTicks(shown.low, shown.high, ticks.origin, ticks.step, s.m_axes[axis].majorTicks,
                         s.m_axes[axis].minorTicks);
}

void ApplyLabels(const SSPGraphSettings& s, CLabel& label) {
  if (!Reapplies(s, GraphPart::kLabels)) return;
  const int32_t side = TurnedSide(s, label);
  // A turned side can belong to no axis. That is tested before the axis is used as an index
  // further down.
  const AxisIndex axis = AxisOfSide(side);
  // Unlike scales, labels look at the placement alone.
  if (axis == kAxisCount || s.GetSidePlacement(AxisPart::kLabels, side) == 0) {
    label.SetVisible(false);
    return;
  }
  label.SetVisible(true);
  label.SetFont(s.m_appearance.m_labels.font);
  label.SetColors(s.m_appearance.m_labels.colors.screen, s.m_appearance.m_labels.colors.print);
  TurnAndMirror(s, label);
  if (axis == kAxisZ) {
    const bool inverted = s.m_axes[kAxisZ].range.bInverted;
    label.SetAnchor(s.m_dDepthX >= 0 ? (inverted ? 6 : 9) : (inverted ? 5 : 10));
  }
  // The caption is set even when the unit is switched off, so that a unit shown earlier does not
  // remain.
  label.SetCaption(s.m_appearance.m_axes[axis].bUnit ? s.m_axes[axis].strUnit : std::wstring());
  ApplyLabelRange(s, label);
}

void ApplyLabelRange(const SSPGraphSettings& s, CLabel& label) {
  if (!label.IsVisible()) return;
  const AxisIndex axis = AxisOfSide(TurnedSide(s, label));
  // A side of no axis is left alone here, while the scale and grid functions fall back to x.
  if (axis == kAxisCount) return;
  const SViewRange shown = s.GetShownRange(axis);
  const SRegularTicks ticks = RegularTicks(shown);
  label.SetFormat(s.m_axes[axis].range.strFormat);  // without one, the step's decimals
  label.SetLabels(shown.low, shown.high, ticks.origin, ticks.step, s.m_axes[axis].labels);
}

void ApplyGrid(const SSPGraphSettings& s, CGrid& grid) {
  if (!Reapplies(s, GraphPart::kGrids)) return;
  const AxisIndex axis = AxisOfSide(TurnedSide(s, grid));
  const SGridLook& look = s.m_appearance.m_grid;
  if (axis == kAxisZ) {
    grid.SetVisible(false);
    return;
  }
  // Grid switches: bit 4 the major lines, bit 5 the minor ones.
  const bool atY = axis == kAxisY;
  const int32_t major = atY ? look.nMask & 1 : (look.nMask >> 1) & 1;
  const int32_t minor = atY ? (look.nMask >> 2) & 1 : (look.nMask >> 3) & 1;
  // A y grid needs its major lines to be shown at all, while an x grid shows with either kind. A
  // mask of 8 thus gives an x grid with minor lines only, and a mask of 4 leaves the y grid
  // hidden.
  const bool visible = atY ? major != 0 : (major | minor) != 0;
  grid.SetVisible(visible);
  if (!visible) return;
  grid.SetAnchor(atY ? 1 : 8);
  // Major and minor both on give 16 | 32 = 48.
  grid.SetSwitches(major << 4 | minor << 5);
  grid.SetPen(look.pen);
  grid.SetPrintColor(look.crPrint);
  TurnAndMirror(s, grid);
  ApplyGridRange(s, grid);
}

void ApplyGridRange(const SSPGraphSettings& s, CGrid& grid) {
  if (!grid.IsVisible()) return;
  const AxisIndex axis = ShownAxis(AxisOfSide(TurnedSide(s, grid)));
  if (axis == kAxisZ) return;
  const SViewRange shown = s.GetShownRange(axis);
  const SRegularTicks ticks = RegularTicks(shown);
  grid.SetRangeAndTicks(shown.low, shown.high, ticks.origin, ticks.step, s.m_axes[axis].majorGrid,
                        s.m_axes[axis].minorGrid);
}

void ApplySegments(const SSPGraphSettings& s, CSegments& segments) {
  if (!Reapplies(s, GraphPart::kSegments)) return;
  const SSegmentsLook& look = s.m_appearance.m_segments;
  segments.SetVisible(look.bShown != 0);
  // Hidden segments keep their old look and ranges; they take the current ones at the application
  // that shows them.
  if (!look.bShown) return;
  SetMarkRanges(s, segments);
  segments.SetLaneMode(look.bLanes != 0);
  segments.SetFont(look.font);
  segments.SetScreenColor(look.colors.screen);
  segments.SetPrintColor(look.colors.print);
  // This has to follow SetFont: SetRotation writes the escapement into the segments' font, and a
  // font set afterwards could replace it, so labels would no longer stand upright in a turned
  // graph.
  TurnAndMirror(s, segments);
}

void ApplyMarkers(const SSPGraphSettings& s, CMarkers& markers) {
  if (!Reapplies(s, GraphPart::kMarkers)) return;
  const SShownTextLook& look = s.m_appearance.m_markers;
  markers.SetVisible(look.bShown != 0);
  if (!look.bShown) return;
  markers.SetFont(look.font);
  markers.SetScreenColor(look.colors.screen);
  markers.SetPrintColor(look.colors.print);
  SetMarkRanges(s, markers);  // markers are never turned nor mirrored
}

CGraphZoom::Ranges ApplyOverview(const SSPGraphSettings& s, IPlotView& view) {
  // When the overview is not re-applied, the empty result asks for no zoom on any axis.
  return Reapplies(s, GraphPart::kOverview) ? view.SwitchOverview(s.GetRangeMode()) : CGraphZoom::Ranges{};
}

void ApplyCursors(const SSPGraphSettings& s, IPlotView& view) {
  if (!Reapplies(s, GraphPart::kCursors)) return;
  CCursorPair& pair = view.GetCursorPair();
  view.EnableCursors(s.m_bCursor1 != 0, s.m_bCursor2 != 0);
  // A cursor that is switched off must also leave its drag mode, or a drag under way would outlast
  // it.
  if (!s.m_bCursor1) pair.First().ClearDragMode();
  if (!s.m_bCursor2) pair.Second().ClearDragMode();
  pair.SetStyle(s.m_nCursorStyle);
  pair.SetConnector(s.m_bCursorOption != 0);
  // Which way values grow: up or down, right or left.
  const int direction = (s.m_axes[kAxisY].range.bInverted ? 4 : 8) | (s.m_axes[kAxisX].range.bInverted ? 2 : 1);
  const auto& axes = s.m_appearance.m_axes;
  // Both cursors take the same look, even one that is switched off, so it is up to date when it is
  // enabled.
  for (CCursor* cursor : {&pair.First(), &pair.Second()}) {
    cursor->SetScreenColors(s.m_crCursor, s.m_crCursorActive);
    cursor->SetPrintColors(s.m_crCursorPrint, s.m_crCursorActivePrint);
    cursor->SetUnits(axes[kAxisX].bUnit ? s.m_axes[kAxisX].strUnit : std::wstring(),
                     axes[kAxisY].bUnit ? s.m_axes[kAxisY].strUnit : std::wstring());
    // With neither axis inverted the direction is 8 | 1 = 9; with both inverted it is 4 | 2 = 6.
    cursor->SetPlacement(direction);
    cursor->SetClampMode(s.m_nCursorClamp);
  }
  view.SetPlayCursor(s.m_nPlayCursorStyle, s.m_crPlayCursor);
  // The ranges go to the view's own coordinates, which hand them on to the cursors, so the pair is
  // not given them here.
  ApplyFullRanges(s, view.GetCoordinates());
  view.SetBackgrounds(s.m_appearance.m_viewBack.screen, s.m_appearance.m_viewBack.print);
  view.SetOptions(s.m_bCursorValues != 0, s.m_nSelectMode, s.m_bXLogarithmic, s.m_appearance.m_viewTexts.font);
  view.SetRotation(s.m_nRotation);
  view.SetMirror(s.m_nMirror);
}
