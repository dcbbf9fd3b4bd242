#pragma once

#include <cstdint>
#include <vector>

// The trace window's controls by number, as the library's dialogs make
// them, and what the debugger does with them.
namespace trace_ctrl {
inline constexpr int kSource = 1;          // source editor (iSrc)
inline constexpr int kOutputPane = 2;
inline constexpr int kOutput = 3;          // output console (iExe)
inline constexpr int kStack = 5;           // iStk
inline constexpr int kViewCaption = 6;
inline constexpr int kVariables = 7;       // iVar, views 0-3
inline constexpr int kItems = 8;           // iObj, view 4
inline constexpr int kSources = 9;         // iPrg, view 5
inline constexpr int kBreakpoints = 10;    // iBrk, view 6
inline constexpr int kSoundfiles = 11;     // iSnd, view 7
inline constexpr int kErrors = 12, kSoftErrors = 22, kEndBreak = 16, kFloating = 18, kRunOutput = 20;
inline constexpr int kSections = 13;       // iSec
inline constexpr int kLabels = 14;         // iLab
inline constexpr int kFirstViewSelector = 50;
inline constexpr int kToggleBreakpoint = 61, kDeleteBreakpoint = 62, kDeleteAllBreakpoints = 63, kGoToBreakpoint = 64;
inline constexpr int kContinue = 70, kBreak = 71, kStepOver = 72, kStepInto = 73, kStepOut = 74, kExitMacro = 78;
inline constexpr int kWatchFirst = 81, kWatchAllButton = 85;
inline constexpr int kUnloadSoundfile = 91, kPlaySoundfile = 92, kActivateSoundfile = 93, kLoadSoundfile = 94;
}  // namespace trace_ctrl

// Control states: 1 hidden, 2 shown and disabled, 3 shown and enabled.
enum TraceControlState : int { kControlHidden = 1, kControlDisabled = 2, kControlEnabled = 3 };

struct STraceControlState {
  int m_nFirst;  // the first control of a run of numbers
  int m_nLast;
  int m_nState;
};

// The states of the main dialog's controls for the debugger's state (1 or
// 2 running, 3 stopped) and view, in the order they are set.
std::vector<STraceControlState> TraceControlStates(int nDebuggerState, int nView, bool bSourceShown,
                                                   bool bLabelsHaveRows);

// What a message of one of the trace window's dialogs asks of the debugger.
enum class TraceMessageAction {
  kNothing,
  kSwitchOff,         // the window closes: the debugger goes off
  kBreak,             // a key or button while running: stop at the next statement
  kTakeBreakpoints,   // the source editor's tags become the breakpoints
  kUpdate,            // a control's value changed (stopped)
  kCommand,           // a button or a key's command (stopped)
  kFloatingOff,       // the floating output closes: bFlt off, lay out again
};

// The action for a message (CLOSE, COMMAND, KEY or UPDATE) from the main or
// the floating dialog's control, in the debugger's state; bFloating tells
// whether the output floats.
TraceMessageAction ClassifyTraceMessage(int nDebuggerState, bool bMainDialog, uint32_t nMessage, int nControl,
                                        bool bFloating);
