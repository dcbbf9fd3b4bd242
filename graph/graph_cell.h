#pragma once

#include <cstdint>

class CSPGraph;

// One cell of a display's graph container, as the display's layout holds it:
// a row of one graph or of two panes side by side. Absent graphs are null.
struct SGraphCell {
  static constexpr int kMaxCells = 20;
  enum Kind : uint8_t { kOneGraph = 0, kTwoPanes = 1 };

  double m_dRowEnd = 0.0;  // where the row ends, a fraction 0..1 of the height from the top
  uint8_t m_nKind = kOneGraph;
  CSPGraph* m_pGraph = nullptr;  // kOneGraph
  double m_dPaneSplit = 0.0;     // kTwoPanes: the fraction of the width the left pane takes
  CSPGraph* m_pPanes[2] = {nullptr, nullptr};  // kTwoPanes: left, right
};
