#pragma once

#include "graph/graph_settings.h"

class CCoordinateObject;
class CDataSet;
class CFunction;

// The three full ranges of the settings; the visible ranges come from the
// graph's view, which owns them.
void ApplyFullRanges(const SSPGraphSettings& settings, CCoordinateObject& object);

// What a plot's function and data set (either may be null) take of the
// graph: both the full ranges and the overview's range mode, the function
// also the rotation and mirror bits.
void ApplyPlotGeometry(const SSPGraphSettings& settings, CFunction* function, CDataSet* set);

// Applies a plot's function record to its plotted function and data set
// (either may be null). Where the graph's settings re-apply the plots
// (GraphPart::kPlots) both take the graph's geometry (ApplyPlotGeometry).
// The look of the record's kind is applied when the record has changes
// (for a kind whose look follows the ranges also where the plots are
// re-applied); a function or data set of another kind than the
// record is left alone. A spectrogram's data set is bound to the record's
// item, which then no longer counts as changed.
void ApplyFunctionParams(const SSPGraphSettings& settings, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set);
