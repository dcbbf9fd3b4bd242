#pragma once

#include "graph/graph_settings.h"

class CCoordinateObject;
class CDataSet;
class CFunction;

// The three full ranges of the settings; the visible ranges come from the
// graph's view, which owns them.
void ApplyFullRanges(const SSPGraphSettings& settings, CCoordinateObject& object);

// Applies a plot's function record to its plotted function and data set
// (either may be null). With kChangedRanges in the graph's settings both
// take the full ranges and the overview mode, the function also the
// rotation and mirror bits. The look of the record's kind is applied when
// the record has changes (for a kind whose look follows the ranges also
// with kChangedRanges); a function or data set of another kind than the
// record is left alone. A spectrogram's data set is bound to the record's
// item, which then no longer counts as changed.
void ApplyFunctionParams(const SSPGraphSettings& settings, SSPFunctionParams& record, CFunction* function,
                         CDataSet* set);
