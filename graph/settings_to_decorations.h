#pragma once

#include "graph/graph_settings.h"
#include "graph/settings_targets.h"

// Applying a graph's settings to one decoration each. Every one runs only
// when the settings' change bits re-apply its part (GraphPart, tested, not
// cleared); the side of a scale, label strip or grid is first turned by
// the settings' rotation. Ticks span the full ranges with overview, else the
// visible ones; objects in the plots take only the full ranges (the graph's
// view gives them the visible ones).

// Scales: hidden unless the turned side is in its placement.
void ApplyScale(const SSPGraphSettings& settings, CScale& scale);
// Label strips: hidden when the placement of the turned
// side is 0 or the side is none of the six.
void ApplyLabels(const SSPGraphSettings& settings, CLabel& label);
// Grids: left/right sides show the lines at y values by grid
// mask bits 0 and 2, top/bottom the lines at x values by bits 1 and 3; z
// sides show none.
void ApplyGrid(const SSPGraphSettings& settings, CGrid& grid);
// What of those follows a zoom, ungated: the range shown and its ticks
// (hidden ones take theirs when they are shown).
void ApplyScaleRange(const SSPGraphSettings& settings, CScale& scale);
void ApplyLabelRange(const SSPGraphSettings& settings, CLabel& label);
void ApplyGridRange(const SSPGraphSettings& settings, CGrid& grid);
// Segment marks and markers, over the full ranges in the overview.
void ApplySegments(const SSPGraphSettings& settings, CSegments& segments);
void ApplyMarkers(const SSPGraphSettings& settings, CMarkers& markers);
// A plot view's cursors, full ranges and options.
void ApplyCursors(const SSPGraphSettings& settings, IPlotView& view);
// Its overview on or off: switched on once it shows the
// zoom, which its rectangle then frames; the zoom a rectangle the user
// moved asks for when it is switched off.
CGraphZoom::Ranges ApplyOverview(const SSPGraphSettings& settings, IPlotView& view);
