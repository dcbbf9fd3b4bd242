#pragma once

#include <cstdint>

#include "graph/sp_settings.h"

// What a change of a graph's settings re-applies, in one place: the change
// bits a change of each group of fields sets (SSPGraphSettings::Assign, which
// adds kChangedAny), and the parts of the graph each bit re-applies
// (CGraphSettingsApplier and the functions it calls). Every application
// applies the titles, the view backgrounds, the cursors' data set, each
// plot whose own record changed, and last the zoom; a change of nothing but
// the zoom only zooms.

// The groups of fields and the bits their change sets.
namespace field_group {
// The texts of the titles, and the zoomable flag: every application reads them.
inline constexpr uint32_t kText = kChangedAny;
inline constexpr uint32_t kFrameBack = kChangedFrames;
// Margins, view gap, and the looks of the title, the legend and the axis titles.
inline constexpr uint32_t kLayout = kChangedLayout;
// What the views show of cursors, segments, markers and units: view
// backgrounds and texts, units, logarithmic x, cursor values, the cursors'
// printer colours and clamp mode, the play cursor, the selection mode.
inline constexpr uint32_t kViewLook = kChangedViewLook;
inline constexpr uint32_t kLabelLook = kChangedLayout | kChangedLabels;
inline constexpr uint32_t kScaleLook = kChangedLayout | kChangedScales;
// An axis's placements, unit switch and minor intervals.
inline constexpr uint32_t kAxisLook = kChangedLayout | kChangedLabels | kChangedScales | kChangedViewLook;
// The user's labels and the number format of an axis.
inline constexpr uint32_t kLabels = kChangedLabels;
inline constexpr uint32_t kTicks = kChangedScales;
// The grid's look and the user's grid values.
inline constexpr uint32_t kGrids = kChangedGrids;
inline constexpr uint32_t kSegments = kChangedSegments;
inline constexpr uint32_t kMarkers = kChangedMarkers;
inline constexpr uint32_t kDepth = kChangedLayout | kChangedLabels | kChangedScales;
// The ends of an axis's range, and the overview.
inline constexpr uint32_t kRangeEnds = kChangedRepaint | kChangedRanges;
// An axis inverted, z used.
inline constexpr uint32_t kRangeShape = kChangedRanges;
inline constexpr uint32_t kRotation = kChangedLayout | kChangedCursors | kChangedRanges;
inline constexpr uint32_t kMirror = kChangedCursors | kChangedRanges;
inline constexpr uint32_t kViews = kChangedLayout | kChangedViews;  // the view mask
// The cursors shown, their style, switch and screen colours.
inline constexpr uint32_t kCursorLook = kChangedCursors | kChangedViewLook;
// The data set the cursors follow, and their link.
inline constexpr uint32_t kCursorFollow = kChangedCursors;
}  // namespace field_group

// The parts of a graph an application re-applies.
enum class GraphPart {
  kLayout,       // at the commit
  kRepaint,      // the whole window, at the commit
  kFrames,       // the frame backgrounds; the whole window repaints
  kViewRepaint,  // every shown view repaints
  kScales,
  kLabels,
  kGrids,
  kSegments,
  kMarkers,
  kCursors,   // a view's cursors, full ranges, backgrounds and options
  kOverview,  // a view's overview switch: the range mode of its cursors
  kPlots,     // rotation, mirror, full ranges and range mode; a look that follows the ranges
};

// The bits that re-apply each part. The ranges bit (value ranges, rotation,
// mirroring, overview) re-applies every part that maps values; a view shown
// later takes what a view shown from the start has (scales, labels, grids,
// segments, markers, cursors and overview); the view look reaches the cursors.
constexpr uint32_t ReappliedBy(GraphPart part) {
  switch (part) {
    case GraphPart::kLayout: return kChangedLayout;
    case GraphPart::kRepaint: return kChangedRepaint;
    case GraphPart::kFrames: return kChangedFrames;
    case GraphPart::kViewRepaint: return kChangedCursors;
    case GraphPart::kScales: return kChangedScales | kChangedViews | kChangedRanges;
    case GraphPart::kLabels: return kChangedLabels | kChangedViews | kChangedRanges;
    case GraphPart::kGrids: return kChangedGrids | kChangedViews | kChangedRanges;
    case GraphPart::kSegments: return kChangedSegments | kChangedViews | kChangedRanges;
    case GraphPart::kMarkers: return kChangedMarkers | kChangedViews | kChangedRanges;
    case GraphPart::kCursors: return kChangedViewLook | kChangedViews | kChangedRanges;
    case GraphPart::kOverview: return kChangedViewLook | kChangedViews | kChangedRanges;
    case GraphPart::kPlots: return kChangedRanges;
  }
  return 0;
}

inline bool Reapplies(const SSPSettings& settings, GraphPart part) {
  return (settings.ChangeBits() & ReappliedBy(part)) != 0;
}

// A new graph's first application: layout, repaint, the views repainted,
// labels (and with them cursors and overview), scales and grids. The other
// parts of a new graph already stand as their bits would set them (black
// frames, hidden segments and markers, no plots that take ranges), so those
// wait for a change of their own.
inline constexpr uint32_t kFirstApplication =
    kChangedAny | kChangedLayout | kChangedRepaint | kChangedCursors | kChangedLabels | kChangedScales | kChangedGrids;
