#pragma once

#include <array>
#include <cstdint>

#include "graph/graph_cell.h"
#include "platform/draw/drawing_context.h"

// A display's layout: its cells, the splitter bar width, full screen, the
// side of the dialog pane and whether it stays on top.
struct SDisplayLayout {
  // Sides of the dialog pane.
  static constexpr int32_t kDialogAbove = 0, kDialogBelow = 16, kDialogLeft = 32, kDialogRight = 64;

  int32_t m_nCellCount = 0;
  std::array<SGraphCell, SGraphCell::kMaxCells> m_cells{};
  int32_t m_nSplitterWidth = 5;
  bool m_bFullScreen = false;  // only a graph display (type 0) goes full screen
  int32_t m_nDialogSide = kDialogBelow;
  bool m_bTopmost = false;
};
