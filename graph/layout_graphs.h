#pragma once

#include <cstdint>
#include <span>

class CSPGraph;

// The graphs of a display layout in order: row by row, pane 0 before pane 1.

// One row of a layout: one graph (in pane 0) or two panes side by side.
// Absent graphs are null and are not counted.
struct SLayoutRow {
  bool m_bTwoPanes = false;
  CSPGraph* m_pGraphs[2] = {nullptr, nullptr};
};

struct SLayoutGraph {
  CSPGraph* m_pGraph = nullptr;  // null when there is no such graph
  int32_t m_nRow = -1;
  int32_t m_nPane = 0;
};

int32_t CountLayoutGraphs(std::span<const SLayoutRow> rows);
// The n-th graph (from 0) with its row and pane.
SLayoutGraph GetLayoutGraph(std::span<const SLayoutRow> rows, int32_t n);
// The graph's position in that order, -1 when absent.
int32_t IndexOfLayoutGraph(std::span<const SLayoutRow> rows, const CSPGraph* graph);
