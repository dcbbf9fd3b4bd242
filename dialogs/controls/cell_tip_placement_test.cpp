/*
 * Runs PlaceCellTip over a table of cells, tip sizes and monitors and compares whole rectangles.
 * The monitors stand side by side, so only the right one touches the edge of the virtual screen at
 * 2000.
 */
#include "dialogs/controls/cell_tip_placement.h"

#include <gtest/gtest.h>

namespace dialogs {
namespace {

using platform::Rect;

TEST(CellTipPlacement, StaysOnItsMonitor) {
  // Two monitors side by side; the right one's work area loses 40 pixels to
  // a task bar at the bottom.
  const STipMonitor left{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 2000};
  const STipMonitor right{{1000, 0, 2000, 800}, {1000, 0, 2000, 760}, 2000};
  // The work area ends at 1950 here, not at the monitor's 2000, and that alone turns off the push
  // to the left.
  const STipMonitor rightBarAtSide{{1000, 0, 2000, 800}, {1000, 0, 1950, 800}, 2000};
  struct Case {
    const char* m_pszWhat;
    platform::Point m_cell;
    platform::Size m_tip;
    STipMonitor m_monitor;
    Rect m_placed;
  };
  // The final cut matters when a tip does not fit: one 1200 wide at 1500 moves left by 700 to 800,
  // then is cut to start at 1000. One 900 high at 0 moves up by 140, then is cut to 0 to 760.
  const Case cases[] = {
      {"inside", {100, 100}, {200, 30}, left, {100, 100, 300, 130}},
      {"past a monitor with a neighbour", {900, 100}, {200, 30}, left, {900, 100, 1100, 130}},
      {"past the desktop's edge", {1900, 100}, {200, 30}, right, {1800, 100, 2000, 130}},
      {"a task bar at the right keeps it", {1900, 100}, {200, 30}, rightBarAtSide, {1900, 100, 2100, 130}},
      {"below the work area", {1100, 750}, {200, 30}, right, {1100, 730, 1300, 760}},
      {"wider than the monitor", {1500, 10}, {1200, 30}, right, {1000, 10, 2000, 40}},
      {"taller than the work area", {1100, 0}, {100, 900}, right, {1100, 0, 1200, 760}},
      {"left of the monitor", {-50, -20}, {200, 30}, left, {0, 0, 150, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_pszWhat);
    const Rect r = PlaceCellTip(c.m_cell, c.m_tip, c.m_monitor);
    EXPECT_EQ(r, c.m_placed) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
}  // namespace dialogs
