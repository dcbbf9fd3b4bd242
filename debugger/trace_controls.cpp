/*
 * Holds the two decisions the trace window needs, as functions of their arguments alone.
 * TraceControlStates lists which controls are hidden, disabled or enabled for a debugger state and
 * view, and ClassifyTraceMessage tells what a dialog message means in a debugger state. Neither
 * touches a dialog; the caller acts on the result.
 */
#include "debugger/trace_controls.h"

#include "debugger/trace_views.h"
#include "shell/core/shell_messages.h"

std::vector<STraceControlState> TraceControlStates(int nDebuggerState, int nView, bool bSourceShown,
                                                   bool bLabelsHaveRows) {
  using namespace trace_ctrl;
  const bool bStopped = nDebuggerState == 3;
  const int r = bStopped ? kControlEnabled : kControlDisabled;
  // The view decides whether a control is shown, the debugger's state whether a shown one is
  // enabled. The current view's controls therefore stay visible, but disabled, while the macro
  // runs.
  const auto inView = [&](bool bShown) { return bShown ? r : kControlHidden; };
  std::vector<STraceControlState> states = {
      {50, 58, r},
      {80, 85, inView(nView == kItemView)},
      {60, 64, inView(nView == kBreakpointView && bSourceShown)},
      {90, 94, inView(nView == kSoundfileView)},
      {kContinue, kContinue, r},
      {kBreak, kBreak, bStopped ? kControlDisabled : kControlEnabled},
      {kStepOver, kStepOut, r},
      {kExitMacro, kExitMacro, r},
      {kSource, kSource, kControlEnabled},
      {kSections, kSections, r},
      {kLabels, kLabels, bStopped && bLabelsHaveRows ? kControlEnabled : kControlDisabled},
      {kStack, kStack, r},
      {kVariables, kVariables, inView(nView >= kLocalView && nView <= kGlobalView)},
  };
  // The list controls follow the order of their views from kItemView on: in view 6 the sum is 8 +
  // 6 - 4 = 10, the breakpoint list. In a variable view it falls below kItems, so all four lists
  // are hidden.
  for (int nControl = kItems; nControl <= kSoundfiles; ++nControl)
    states.push_back({nControl, nControl, inView(nControl == kItems + nView - kItemView)});
  for (int nControl : {kErrors, kEndBreak, kFloating, kRunOutput, kSoftErrors})
    states.push_back({nControl, nControl, r});
  return states;
}

// Splits by state and dialog first, then by message. State 1 heeds only the main dialog, state 3
// heeds both, and other states, 2 among them, give kNothing even for a close. nControl matters
// only for an update in state 1, and bFloating only for a close of the other dialog in state 3.
TraceMessageAction ClassifyTraceMessage(int nDebuggerState, bool bMainDialog, uint32_t nMessage, int nControl,
                                        bool bFloating) {
  const bool bClose = nMessage == shell_msg::kClose;
  const bool bAction = nMessage == shell_msg::kCommand || nMessage == shell_msg::kKey;
  const bool bUpdate = nMessage == shell_msg::kUpdate;
  if (nDebuggerState == 1 && bMainDialog) {
    if (bClose) return TraceMessageAction::kSwitchOff;
    if (bAction) return TraceMessageAction::kBreak;
    if (bUpdate && nControl == trace_ctrl::kSource) return TraceMessageAction::kTakeBreakpoints;
  } else if (nDebuggerState == 3 && !bMainDialog) {
    if (bClose) return bFloating ? TraceMessageAction::kFloatingOff : TraceMessageAction::kSwitchOff;
  } else if (nDebuggerState == 3) {
    if (bClose) return TraceMessageAction::kSwitchOff;
    if (bUpdate) return TraceMessageAction::kUpdate;
    if (bAction) return TraceMessageAction::kCommand;
  }
  return TraceMessageAction::kNothing;
}
