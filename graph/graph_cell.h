#pragma once

#include <cstdint>

#include "platform/messages/window_messages.h"

// One cell of a display's graph container, as the display's layout holds it:
// a row of one graph or of two panes side by side. Graphs are named by their
// window handles, which the window side resolves; absent graphs are 0.
struct SGraphCell {
  static constexpr int kMaxCells = 20;
  enum Kind : uint8_t { kOneGraph = 0, kTwoPanes = 1 };

  double m_dRowEnd = 0.0;  // where the row ends, a fraction 0..1 of the height from the top
  uint8_t m_nKind = kOneGraph;
  platform::WindowHandle m_hGraph = 0;  // kOneGraph
  double m_dPaneSplit = 0.0;            // kTwoPanes: the fraction of the width the left pane takes
  platform::WindowHandle m_hPanes[2] = {0, 0};  // kTwoPanes: left, right
};
