#pragma once

#include <array>
#include <functional>
#include <span>

#include <QWidget>

#include "graph/graph_cell.h"
#include "graph/layout_graphs.h"

class CSPGraph;
class CScaleSplitter;

// The part of a display that shows its graph cells, top to bottom: every
// row that holds a graph is a splitter whose upper pane is the row (one
// graph, or two panes side by side) and whose lower pane holds the rows
// below. Every split keeps its proportion when the display is resized. The
// cells name graphs by handle; graphOf gives the graph of a handle (null for
// none).
class CSPGraphContainerWnd : public QWidget {
 public:
  using GraphOfHandle = std::function<CSPGraph*(platform::WindowHandle)>;
  CSPGraphContainerWnd(QWidget* pParent, GraphOfHandle graphOf);

  void SetBarWidth(int width) { m_nBarWidth = width; }
  // A copy of the cells; the arrangement follows at the next Add, Remove or
  // ApplyProportions.
  void SetCells(std::span<const SGraphCell> cells);
  // Puts the graph's surface into the arrangement at its cell position,
  // which SetCells holds already; false for a row outside 0..19.
  bool AddPane(CSPGraph* pGraph, int row, int column);
  // Takes the graph out (the cells no longer hold it); the focus moves on
  // when it was the active graph.
  bool RemovePane(CSPGraph* pGraph, int row, int column);
  // Builds the arrangement again from the cells and their proportions.
  void ApplyProportions();
  // Gives every pane its geometry now, also while the display is hidden
  // (Qt lays hidden widgets out only when they are shown).
  void LayOutNow();

  // Focus order: cell by cell, a left pane before its right one, round.
  void FocusNextGraph(CSPGraph* pGraph);
  void FocusPreviousGraph(CSPGraph* pGraph);
  void DeactivateOthers(CSPGraph* pExcept);
  void ActivateGraph(CSPGraph* pGraph);
  // The first graph with an active view; null when none.
  CSPGraph* GetActiveGraph() const;


 protected:
  void resizeEvent(QResizeEvent* pEvent) override;

 private:
  std::span<const SGraphCell> Cells() const { return {m_cells.data(), static_cast<size_t>(m_nCellCount)}; }
  CSPGraph* Graph(platform::WindowHandle hGraph) const { return hGraph ? m_graphOf(hGraph) : nullptr; }
  CSPGraph* GraphAt(int32_t n) const { return Graph(GetLayoutGraph(Cells(), n).m_hGraph); }
  int32_t IndexOf(const CSPGraph* pGraph) const;
  // Activates the first (or last) shown view of the graph, which takes the
  // focus; the other graphs' views go inactive.
  void FocusGraph(CSPGraph* pGraph, bool firstView);

  GraphOfHandle m_graphOf;
  int m_nBarWidth = 5;
  int m_nCellCount = 0;
  std::array<SGraphCell, SGraphCell::kMaxCells> m_cells{};
  std::array<CScaleSplitter*, SGraphCell::kMaxCells> m_rowSplitters{};
  std::array<CScaleSplitter*, SGraphCell::kMaxCells> m_columnSplitters{};
  CScaleSplitter* m_pRoot = nullptr;
};
