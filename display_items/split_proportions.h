#pragma once

#include <span>

#include "graph/graph_cell.h"

// How a two-pane splitter turns a proportion into pane sizes and back. A row
// split (panes above each other) measures its proportion over the height
// less the bar, a column split over the whole width.
struct SSplitSizes {
  int m_nFirst = 0;
  int m_nSecond = 0;
};
SSplitSizes SplitSizes(double proportion, int extent, int bar, bool lessBar);
// The proportion of a split position the user dragged the bar to: 1 when
// the bar reaches the far edge.
double ProportionOfPosition(int position, int extent, int bar, bool lessBar);

// The share of the height left from the rows above that row `row` takes:
// its row end for the first row with a splitter (previousRow -1), 1 for the
// last row, else what is left after the previous row's end; 0 when nothing
// is left.
double RowProportion(std::span<const SGraphCell> cells, int row, int previousRow);
