#include "graph/layout_graphs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Graphs are only compared by address here.
CSPGraph* Graph(int n) {
  static char storage[8];
  return reinterpret_cast<CSPGraph*>(&storage[n]);
}

TEST(LayoutGraphs, RowOrderPaneZeroFirst) {
  // Row 0: two panes; row 1: one graph; row 2: two panes, pane 0 empty;
  // row 3: one graph that has a stale second slot.
  const std::vector<SLayoutRow> rows = {
      {true, {Graph(0), Graph(1)}},
      {false, {Graph(2), nullptr}},
      {true, {nullptr, Graph(3)}},
      {false, {Graph(4), Graph(5)}},
  };
  EXPECT_EQ(CountLayoutGraphs(rows), 5);
  const struct {
    int n, graph, row, pane;
  } cases[] = {{0, 0, 0, 0}, {1, 1, 0, 1}, {2, 2, 1, 0}, {3, 3, 2, 1}, {4, 4, 3, 0}};
  for (const auto& c : cases) {
    const SLayoutGraph found = GetLayoutGraph(rows, c.n);
    EXPECT_EQ(found.m_pGraph, Graph(c.graph)) << c.n;
    EXPECT_EQ(found.m_nRow, c.row) << c.n;
    EXPECT_EQ(found.m_nPane, c.pane) << c.n;
    EXPECT_EQ(IndexOfLayoutGraph(rows, Graph(c.graph)), c.n);
  }
  EXPECT_EQ(GetLayoutGraph(rows, 5).m_pGraph, nullptr);
  EXPECT_EQ(GetLayoutGraph(rows, -1).m_pGraph, nullptr);
  EXPECT_EQ(IndexOfLayoutGraph(rows, Graph(5)), -1);
  EXPECT_EQ(IndexOfLayoutGraph(rows, nullptr), -1);
}

TEST(LayoutGraphs, EmptyLayout) {
  EXPECT_EQ(CountLayoutGraphs({}), 0);
  EXPECT_EQ(GetLayoutGraph({}, 0).m_nRow, -1);
  EXPECT_EQ(IndexOfLayoutGraph({}, Graph(0)), -1);
}

}  // namespace
