#pragma once

// What a key pressed in a plot view does. Steps count pixels, or data
// points for a cursor on a data set; screen y grows downwards, so Up is -1.
struct SPlotKeyAction {
  enum Kind {
    kPassOn,           // not the view's: the graph (and so the macro) gets it
    kStepHorizontal,   // the active cursor `steps` to the right
    kStepVertical,     // the active cursor `steps` down
    kToLeftEdge,       // the active cursor to the first column, keeping its row
    kToRightEdge,      // to the last column
    kPreviousDataSet,  // both cursors to the previous data set of the view, keeping their values
    kNextDataSet,
    kNextView,         // the focus to the next shown view
    kPreviousView,
    kSwitchCursor,     // the other cursor becomes the active one
    kMirrorCursor,     // the other cursor to the mirror place of the active one
  };
  Kind kind = kPassOn;
  int steps = 0;
};

// The action of a virtual key, with Shift held or not.
SPlotKeyAction PlotKeyAction(int virtualKey, bool shift);
