/*
 * Arranges the graphs of a display's cells in nested splitters and moves the focus among them. The
 * cells hold graph handles and are the one source of the layout: after they change,
 * ApplyProportions throws the splitter tree away and builds it anew from the graphs that still
 * exist. Each used row has a horizontal splitter for its panes inside a vertical one that also
 * holds the rows below. Focus moves follow the graphs' index in the cells and wrap at both ends.
 */
#include "display/graph_container.h"

#include <QLayout>
#include <algorithm>
#include <vector>

#include "display/scale_splitter.h"
#include "display/sp_graph.h"
#include "display_items/split_proportions.h"
#include "platform/ui/graph_surface.h"

CSPGraphContainerWnd::CSPGraphContainerWnd(QWidget* pParent, GraphOfHandle graphOf)
    : QWidget(pParent), m_graphOf(std::move(graphOf)) {
  setObjectName(QStringLiteral("graph container"));
}

// Cells beyond the array's size are dropped. The splitters stay as they are until ApplyProportions
// runs.
void CSPGraphContainerWnd::SetCells(std::span<const SGraphCell> cells) {
  m_nCellCount = static_cast<int>(std::min(cells.size(), m_cells.size()));
  std::copy_n(cells.begin(), m_nCellCount, m_cells.begin());
}

// The graph is not placed from the argument: the cells must name it already, as the rebuild reads
// them alone.
bool CSPGraphContainerWnd::AddPane(CSPGraph*, int row, int) {
  if (row < 0 || row >= SGraphCell::kMaxCells) return false;
  ApplyProportions();
  return true;
}

bool CSPGraphContainerWnd::RemovePane(CSPGraph* pGraph, int row, int) {
  if (row < 0 || row >= SGraphCell::kMaxCells) return false;
  // The graph has left the cells already; it was active when its surface
  // still shows an active view.
  const bool bWasActive = pGraph && pGraph->View().GetActiveView() >= 0;
  // The surface must leave its splitter here. The rebuild rescues just the surfaces the cells
  // still name and would delete this one along with the old splitters.
  if (pGraph && pGraph->GetSurface()) {
    pGraph->GetSurface()->hide();
    pGraph->GetSurface()->setParent(this);
  }
  ApplyProportions();
  // The first graph takes over when the removed one was active and no other is.
  if (bWasActive && !GetActiveGraph()) {
    if (CSPGraph* pNext = GraphAt(0)) FocusGraph(pNext, true);
  }
  return true;
}

void CSPGraphContainerWnd::ApplyProportions() {
  // Graphs leave the old splitters before these go, so that only the
  // splitters and the empty pane fillers are deleted.
  for (const SGraphCell& cell : m_cells) {
    for (CSPGraph* pGraph : {Graph(cell.m_hGraph), Graph(cell.m_hPanes[0]), Graph(cell.m_hPanes[1])})
      if (pGraph && pGraph->GetSurface()) pGraph->GetSurface()->setParent(this);
  }
  // Deleting the root deletes the splitters nested in it, so the row and column pointers are
  // cleared before anything can follow them.
  delete m_pRoot;
  m_pRoot = nullptr;
  m_rowSplitters.fill(nullptr);
  m_columnSplitters.fill(nullptr);

  std::vector<int> rows;
  for (int row = 0; row < m_nCellCount; ++row) {
    const SGraphCell& cell = m_cells[static_cast<size_t>(row)];
    // A row counts when at least one of its graphs exists; rows without one get no splitter and
    // take no space.
    const bool bHolds = cell.m_nKind == SGraphCell::kOneGraph ? Graph(cell.m_hGraph) != nullptr
                        : cell.m_nKind == SGraphCell::kTwoPanes ? (Graph(cell.m_hPanes[0]) || Graph(cell.m_hPanes[1]))
                                                                : false;
    if (bHolds) rows.push_back(row);
  }
  // Bottom up: each row splitter takes the rows below as its lower pane.
  CScaleSplitter* pBelow = nullptr;
  // With rows {0, 2}, row 2 is built first with nothing below it, then row 0 takes it as its lower
  // pane and ends up as the root.
  for (size_t n = rows.size(); n-- > 0;) {
    const int row = rows[n];
    const SGraphCell& cell = m_cells[static_cast<size_t>(row)];
    auto* pColumns = new CScaleSplitter(Qt::Horizontal, m_nBarWidth, nullptr);
    pColumns->setObjectName(QStringLiteral("colSplitter row: %1").arg(row));
    if (cell.m_nKind == SGraphCell::kOneGraph) {
      pColumns->addWidget(Graph(cell.m_hGraph)->GetSurface());
    } else {
      for (const platform::WindowHandle hPane : cell.m_hPanes) {
        CSPGraph* pGraph = Graph(hPane);
        // An empty widget fills the place of a missing graph, so that the other one keeps its side
        // and its share. The splitter owns it.
        QWidget* pPane = pGraph ? static_cast<QWidget*>(pGraph->GetSurface()) : new QWidget;
        pColumns->addWidget(pPane);
        pPane->show();
      }
      pColumns->SetProportion(cell.m_dPaneSplit);
    }
    auto* pRow = new CScaleSplitter(Qt::Vertical, m_nBarWidth, nullptr);
    pRow->setObjectName(QStringLiteral("rowSplitter row: %1").arg(row));
    pRow->addWidget(pColumns);
    if (pBelow) pRow->addWidget(pBelow);
    // The last argument is the used row above, or -1 for the topmost: with rows {0, 2}, row 2
    // passes 0 and row 0 passes -1.
    pRow->SetProportion(RowProportion(Cells(), row, n > 0 ? rows[n - 1] : -1));
    m_rowSplitters[static_cast<size_t>(row)] = pRow;
    m_columnSplitters[static_cast<size_t>(row)] = pColumns;
    pBelow = pRow;
  }
  m_pRoot = pBelow;
  if (!m_pRoot) return;
  m_pRoot->setParent(this);
  m_pRoot->setGeometry(rect());
  // Qt hides a widget when its parent changes, so the surfaces placed in a splitter are shown
  // again. One whose parent is still this container is in no splitter and is left alone.
  for (const SGraphCell& cell : Cells()) {
    for (CSPGraph* pGraph : {Graph(cell.m_hGraph), Graph(cell.m_hPanes[0]), Graph(cell.m_hPanes[1])})
      if (pGraph && pGraph->GetSurface() && pGraph->GetSurface()->parentWidget() != this) pGraph->GetSurface()->show();
  }
  m_pRoot->show();
}

void CSPGraphContainerWnd::LayOutNow() {
  // The frame's layout runs first, as rect() below must already have its final size.
  if (QWidget* pFrame = window(); pFrame && pFrame->layout()) pFrame->layout()->activate();
  if (!m_pRoot) return;
  m_pRoot->setGeometry(rect());
  // Top down (parents come before their children): each splitter shares
  // out the size its parent has just given it.
  std::vector<CScaleSplitter*> splitters{m_pRoot};
  for (CScaleSplitter* pSplitter : m_pRoot->findChildren<CScaleSplitter*>()) splitters.push_back(pSplitter);
  for (CScaleSplitter* pSplitter : splitters) {
    pSplitter->refresh();
    // Setting a splitter's own proportion again shares out its present size.
    pSplitter->SetProportion(pSplitter->Proportion());
  }
}

void CSPGraphContainerWnd::resizeEvent(QResizeEvent* pEvent) {
  QWidget::resizeEvent(pEvent);
  // The root is in no layout, so it has to follow the container's size by hand.
  if (m_pRoot) m_pRoot->setGeometry(rect());
}

int32_t CSPGraphContainerWnd::IndexOf(const CSPGraph* pGraph) const {
  return pGraph ? IndexOfLayoutGraph(Cells(), pGraph->GetHandle()) : -1;
}

void CSPGraphContainerWnd::FocusGraph(CSPGraph* pGraph, bool firstView) {
  if (!pGraph) return;
  // The others are deactivated before this graph gets its view, which keeps two graphs from being
  // active together.
  DeactivateOthers(pGraph);
  if (firstView)
    pGraph->Focus().ActivateFirstView();
  else
    pGraph->Focus().ActivateLastView();
}

void CSPGraphContainerWnd::FocusNextGraph(CSPGraph* pGraph) {
  const int32_t nIndex = IndexOf(pGraph);
  if (nIndex < 0) return;
  const int32_t nCount = CountLayoutGraphs(Cells());
  // After the last graph comes the first: index 2 of 3 gives 3 % 3 = 0.
  FocusGraph(GraphAt((nIndex + 1) % nCount), true);
}

void CSPGraphContainerWnd::FocusPreviousGraph(CSPGraph* pGraph) {
  const int32_t nIndex = IndexOf(pGraph);
  if (nIndex < 0) return;
  const int32_t nCount = CountLayoutGraphs(Cells());
  // Adding the count keeps the remainder from going negative: index 0 of 3 gives 2 % 3 = 2. Going
  // backwards enters the graph at its last view.
  FocusGraph(GraphAt((nIndex + nCount - 1) % nCount), false);
}

void CSPGraphContainerWnd::DeactivateOthers(CSPGraph* pExcept) {
  for (int32_t n = 0; n < CountLayoutGraphs(Cells()); ++n) {
    CSPGraph* pGraph = GraphAt(n);
    if (pGraph && pGraph != pExcept) pGraph->Focus().DeactivateViews();
  }
}

void CSPGraphContainerWnd::ActivateGraph(CSPGraph* pGraph) {
  // A graph that the cells do not hold, or null, has index -1 and leaves the focus unchanged.
  if (IndexOf(pGraph) >= 0) FocusGraph(pGraph, true);
}

// No active graph is stored: it is the first in cell order whose view reports an active one, or
// null.
CSPGraph* CSPGraphContainerWnd::GetActiveGraph() const {
  for (int32_t n = 0; n < CountLayoutGraphs(Cells()); ++n) {
    CSPGraph* pGraph = GraphAt(n);
    if (pGraph && pGraph->View().GetActiveView() >= 0) return pGraph;
  }
  return nullptr;
}
