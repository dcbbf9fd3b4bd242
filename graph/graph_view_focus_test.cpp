/*
 * Runs the focus moves from a table against a real graph view. A row gives the shown views, the
 * view active beforehand and one move, then the expected active view, the directions passed on and
 * the number of keyboard requests. The three hooks are lambdas that read the row or record into
 * locals, so no window is needed.
 */
#include "graph/graph_view_focus.h"

#include <gtest/gtest.h>

#include <vector>

#include "graph/graph_view.h"

namespace graph_view_focus_test {

enum class Move { kNext, kPrevious, kFirst, kLast, kTab, kShiftTab, kFrameClick, kSet };

// An empty passedOn means the focus stayed in the graph or was dropped without passing it on, as
// ActivateFirstView does when no view is shown.
struct SFocusCase {
  const char* what;
  uint32_t shown;
  int active;  // before the move
  Move move;
  int argument;  // the view for kSet
  int expected;
  std::vector<bool> passedOn;  // the focus left the graph: backwards?
  int keyboardTaken;
};

TEST(GraphViewFocus, MovesOnlyOverShownViewsAndLeavesTheGraphAtItsEnds) {
  // In the first row the mask 0b10010 shows views 1 and 4. Tab from view 1 tries 2 and 3, finds
  // them hidden and stops at 4, which takes the keyboard once.
  const SFocusCase cases[] = {
      {"tab skips hidden views", 0b10010, 1, Move::kTab, 0, 4, {}, 1},
      {"shift tab skips hidden views", 0b10010, 4, Move::kShiftTab, 0, 1, {}, 1},
      {"tab after the last shown view leaves", 0b00011, 1, Move::kTab, 0, -1, {false}, 0},
      {"shift tab before the first shown view leaves", 0b00110, 1, Move::kShiftTab, 0, -1, {true}, 0},
      {"next with none active leaves", 0b00001, -1, Move::kNext, 0, -1, {false}, 0},
      {"previous with none active leaves backwards", 0b00001, -1, Move::kPrevious, 0, -1, {true}, 0},
      {"first is the first shown view, not view 0", 0b01100, -1, Move::kFirst, 0, 2, {}, 1},
      {"last is the last shown view", 0b01101, -1, Move::kLast, 0, 3, {}, 1},
      {"first with no shown view is none", 0, 2, Move::kFirst, 0, -1, {}, 0},
      {"last with no shown view is none", 0, 2, Move::kLast, 0, -1, {}, 0},
      {"a frame click with none active takes the first shown view", 0b00100, -1, Move::kFrameClick, 0, 2, {}, 1},
      {"a frame click keeps the active view", 0b00101, 2, Move::kFrameClick, 0, 2, {}, 1},
      {"a hidden view set directly does not take the keyboard", 0b00001, -1, Move::kSet, 3, 3, {}, 0},
      {"a view out of range is none", 0b00001, 0, Move::kSet, kGraphViews, -1, {}, 0},
  };
  for (const SFocusCase& c : cases) {
    SCOPED_TRACE(c.what);
    CGraphView view;
    std::vector<bool> passedOn;
    int keyboardTaken = 0;
    // The hooks keep references to the row and the two locals, which are declared earlier and so
    // outlive the focus object.
    CGraphViewFocus focus(view, platform::Rgb(255, 0, 0),
                          {[&c] { return c.shown; }, [&keyboardTaken] { ++keyboardTaken; },
                           [&passedOn](bool backwards) { passedOn.push_back(backwards); }});
    // The start view is set on the graph view directly, past the focus object, so that it does not
    // add to keyboardTaken.
    view.SetActiveView(c.active, platform::Rgb(255, 0, 0));
    switch (c.move) {
      case Move::kNext: focus.ActivateNextView(); break;
      case Move::kPrevious: focus.ActivatePreviousView(); break;
      case Move::kFirst: focus.ActivateFirstView(); break;
      case Move::kLast: focus.ActivateLastView(); break;
      case Move::kTab: focus.OnTab(false); break;
      case Move::kShiftTab: focus.OnTab(true); break;
      case Move::kFrameClick: focus.OnFrameClick(); break;
      case Move::kSet: focus.SetActiveView(c.argument); break;
    }
    EXPECT_EQ(focus.GetActiveView(), c.expected);
    EXPECT_EQ(view.GetActiveView(), c.expected);
    EXPECT_EQ(passedOn, c.passedOn);
    EXPECT_EQ(keyboardTaken, c.keyboardTaken);
  }
}

}  // namespace graph_view_focus_test
