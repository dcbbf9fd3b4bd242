#pragma once

#include <cstdint>
#include <span>

#include "graph/graph_cell.h"

// The graphs of a display layout in order: row by row, the left pane before
// the right one, absent graphs skipped. A cell of one graph has pane 0.

struct SLayoutGraph {
  platform::WindowHandle m_hGraph = 0;  // 0 when there is no such graph
  int32_t m_nRow = -1;
  int32_t m_nPane = 0;
};

int32_t CountLayoutGraphs(std::span<const SGraphCell> cells);
// The n-th graph (from 0) with its row and pane.
SLayoutGraph GetLayoutGraph(std::span<const SGraphCell> cells, int32_t n);
// The graph's position in that order, -1 when absent.
int32_t IndexOfLayoutGraph(std::span<const SGraphCell> cells, platform::WindowHandle graph);
