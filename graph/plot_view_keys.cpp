/*
 * Translates a key and the Shift state into an action, without keeping any state; keys it doesn't
 * know give the default, which passes them on.
 */
#include "graph/plot_view_keys.h"

#include "platform/draw/virtual_keys.h"

SPlotKeyAction PlotKeyAction(int virtualKey, bool shift) {
  using A = SPlotKeyAction;
  const int n = shift ? 5 : 1;
  switch (virtualKey) {
    case platform::VK_LEFT: return {A::kStepHorizontal, -n};
    case platform::VK_RIGHT: return {A::kStepHorizontal, n};
    case platform::VK_UP: return {A::kStepVertical, -n};
    case platform::VK_DOWN: return {A::kStepVertical, n};
    case platform::VK_TAB: return {shift ? A::kPreviousView : A::kNextView, 0};
    default: break;
  }
  // Must stand between the two switches: arrows and Tab have a meaning with Shift, while the keys
  // below are passed on with it.
  if (shift) return {};
  switch (virtualKey) {
    case platform::VK_HOME: return {A::kToLeftEdge, 0};
    case platform::VK_END: return {A::kToRightEdge, 0};
    case platform::VK_PRIOR: return {A::kPreviousDataSet, 0};
    case platform::VK_NEXT: return {A::kNextDataSet, 0};
    case platform::VK_F2: return {A::kSwitchCursor, 0};
    case platform::VK_F3: return {A::kMirrorCursor, 0};
    default: return {};
  }
}
