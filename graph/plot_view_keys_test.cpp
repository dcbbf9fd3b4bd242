/*
 * Checks the key table row by row, with and without Shift.
 */
#include "graph/plot_view_keys.h"

#include <gtest/gtest.h>

#include "platform/draw/virtual_keys.h"

namespace {

using A = SPlotKeyAction;

TEST(PlotViewKeysTest, EveryKeyAndShiftGiveTheirAction) {
  struct Row {
    int key;
    bool shift;
    A::Kind kind;
    int steps;
  };
  using namespace platform;
  // Arrows step by 1, or by 5 with Shift, negative for left and up. Tab changes direction with
  // Shift, and the other handled keys are passed on with it. The last rows are keys without an
  // action, which must give kPassOn and 0 steps. A new key needs a row for both Shift states.
  const Row rows[] = {
      {VK_LEFT, false, A::kStepHorizontal, -1},  {VK_LEFT, true, A::kStepHorizontal, -5},
      {VK_RIGHT, false, A::kStepHorizontal, 1},  {VK_RIGHT, true, A::kStepHorizontal, 5},
      {VK_UP, false, A::kStepVertical, -1},      {VK_UP, true, A::kStepVertical, -5},
      {VK_DOWN, false, A::kStepVertical, 1},     {VK_DOWN, true, A::kStepVertical, 5},
      {VK_HOME, false, A::kToLeftEdge, 0},       {VK_HOME, true, A::kPassOn, 0},
      {VK_END, false, A::kToRightEdge, 0},       {VK_END, true, A::kPassOn, 0},
      {VK_PRIOR, false, A::kPreviousDataSet, 0}, {VK_PRIOR, true, A::kPassOn, 0},
      {VK_NEXT, false, A::kNextDataSet, 0},      {VK_NEXT, true, A::kPassOn, 0},
      {VK_TAB, false, A::kNextView, 0},          {VK_TAB, true, A::kPreviousView, 0},
      {VK_F2, false, A::kSwitchCursor, 0},       {VK_F2, true, A::kPassOn, 0},
      {VK_F3, false, A::kMirrorCursor, 0},       {VK_F3, true, A::kPassOn, 0},
      {'A', false, A::kPassOn, 0},               {VK_F1, false, A::kPassOn, 0},
      {VK_RETURN, false, A::kPassOn, 0},         {VK_CONTROL, false, A::kPassOn, 0},
  };
  for (const Row& row : rows) {
    // Names the key and Shift in a failure message, since the checks below are shared by the rows.
    SCOPED_TRACE(testing::Message() << "key " << row.key << (row.shift ? " with Shift" : ""));
    const SPlotKeyAction action = PlotKeyAction(row.key, row.shift);
    EXPECT_EQ(action.kind, row.kind);
    EXPECT_EQ(action.steps, row.steps);
  }
}

}  // namespace
