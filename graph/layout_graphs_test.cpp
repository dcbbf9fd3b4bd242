/*
 * Checks the order of layout graphs in both directions, from position to graph and back, on a
 * layout mixing single cells, pane pairs, empty panes and leftover handles.
 */
#include "graph/layout_graphs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Graphs are named by handles, 0 for none.
platform::WindowHandle Graph(int n) { return static_cast<platform::WindowHandle>(n + 1); }

// The kind stays at its default, so the pane handle is leftover data that the walk must ignore.
SGraphCell OneGraph(platform::WindowHandle graph, platform::WindowHandle stalePane = 0) {
  SGraphCell cell;
  cell.m_hGraph = graph;
  cell.m_hPanes[0] = stalePane;
  return cell;
}

SGraphCell TwoPanes(platform::WindowHandle left, platform::WindowHandle right, platform::WindowHandle staleGraph = 0) {
  SGraphCell cell;
  cell.m_nKind = SGraphCell::kTwoPanes;
  cell.m_hGraph = staleGraph;
  cell.m_hPanes[0] = left;
  cell.m_hPanes[1] = right;
  return cell;
}

TEST(LayoutGraphs, RowOrderPaneZeroFirst) {
  // Row 0: two panes (and a stale single graph); row 1: one graph; row 2:
  // two panes, the left one empty; row 3: one graph with a stale pane.
  const std::vector<SGraphCell> rows = {
      TwoPanes(Graph(0), Graph(1), Graph(6)),
      OneGraph(Graph(2)),
      TwoPanes(0, Graph(3)),
      OneGraph(Graph(4), Graph(5)),
  };
  // Two from row 0 and one from each of the other three rows.
  EXPECT_EQ(CountLayoutGraphs(rows), 5);
  const struct {
    int n, graph, row, pane;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 1, 0}, {3, 3, 2, 1}, {4, 4, 3, 0}};
  for (const auto& c : cases) {
    const SLayoutGraph found = GetLayoutGraph(rows, c.n);
    EXPECT_EQ(found.m_hGraph, Graph(c.graph)) << c.n;
    EXPECT_EQ(found.m_nRow, c.row) << c.n;
    EXPECT_EQ(found.m_nPane, c.pane) << c.n;
    EXPECT_EQ(IndexOfLayoutGraph(rows, Graph(c.graph)), c.n);
  }
  // Position 5 is one past the last graph, so the default result with handle 0 comes back.
  EXPECT_EQ(GetLayoutGraph(rows, 5).m_hGraph, 0u);
  EXPECT_EQ(GetLayoutGraph(rows, -1).m_hGraph, 0u);
  // These two handles occur in the cells, but in members that the kind of their cell rules out.
  EXPECT_EQ(IndexOfLayoutGraph(rows, Graph(5)), -1);
  EXPECT_EQ(IndexOfLayoutGraph(rows, Graph(6)), -1);
  EXPECT_EQ(IndexOfLayoutGraph(rows, 0), -1);
}

TEST(LayoutGraphs, EmptyLayout) {
  EXPECT_EQ(CountLayoutGraphs({}), 0);
  EXPECT_EQ(GetLayoutGraph({}, 0).m_nRow, -1);
  EXPECT_EQ(IndexOfLayoutGraph({}, Graph(0)), -1);
}

}  // namespace
