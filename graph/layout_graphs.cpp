/*
 * Numbers the graphs of a layout through one shared walk, so that counting, looking up by position
 * and searching by handle agree on the order.
 */
#include "graph/layout_graphs.h"

namespace {

// Calls visit(graph, row, pane) for each present graph in order until it
// answers true; returns the graph's position then, or -1.
template <typename Visit>
int32_t WalkGraphs(std::span<const SGraphCell> cells, Visit visit) {
  int32_t position = 0;
  for (size_t row = 0; row < cells.size(); ++row) {
    const SGraphCell& cell = cells[row];
    const bool twoPanes = cell.m_nKind == SGraphCell::kTwoPanes;
    for (int32_t pane = 0; pane < (twoPanes ? 2 : 1); ++pane) {
      // The cell's kind decides which handle is read; the other handles of the cell may be stale
      // and must not be counted.
      const platform::WindowHandle graph = twoPanes ? cell.m_hPanes[pane] : cell.m_hGraph;
      if (!graph) continue;
      if (visit(graph, static_cast<int32_t>(row), pane)) return position;
      ++position;
    }
  }
  return -1;
}

}  // namespace

int32_t CountLayoutGraphs(std::span<const SGraphCell> cells) {
  int32_t count = 0;
  WalkGraphs(cells, [&](platform::WindowHandle, int32_t, int32_t) {
    ++count;
    return false;
  });
  return count;
}

SLayoutGraph GetLayoutGraph(std::span<const SGraphCell> cells, int32_t n) {
  SLayoutGraph found;
  if (n < 0) return found;
  int32_t seen = 0;
  WalkGraphs(cells, [&](platform::WindowHandle graph, int32_t row, int32_t pane) {
    // Counts calls, not rows: for n = 2 the calls compare 0, 1 and 2, and the third one stops the
    // walk.
    if (seen++ != n) return false;
    found = {graph, row, pane};
    return true;
  });
  return found;
}

int32_t IndexOfLayoutGraph(std::span<const SGraphCell> cells, platform::WindowHandle graph) {
  // The walk skips zero handles, so none could match.
  if (!graph) return -1;
  return WalkGraphs(cells, [&](platform::WindowHandle candidate, int32_t, int32_t) { return candidate == graph; });
}
