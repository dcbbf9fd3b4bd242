/*
 * Turns the control numbers of the trace window into calls on a CTraceCommandTarget.
 * RunTraceCommand first settles whether a number is a command, then has the line limit applied,
 * then makes the one call that belongs to the number; RunTraceUpdate maps changed lists and
 * switches to calls without the limit. Two text helpers serve the editing of a variable. No state
 * is kept here between calls.
 */
#include "debugger/trace_command_target.h"

#include "debugger/trace_controls.h"
#include "debugger/trace_views.h"
#include "shell/core/key_compare.h"
#include "shell/core/macro_debugger.h"

bool RunTraceCommand(CTraceCommandTarget& target, int nCommand) {
  using namespace trace_ctrl;
  // Selector numbers follow the view numbers, so with kFirstViewSelector at 50 the number 57
  // selects view 7.
  const bool bView = nCommand >= kFirstViewSelector && nCommand < kFirstViewSelector + kTraceViewCount;
  const bool bWatch = nCommand >= kWatchFirst && nCommand <= kWatchAllButton;
  // This pass only sorts out the numbers that are no command, so that they return before the
  // target is touched. A new command needs a case both here and in the switch below: with this one
  // alone it would apply the limit, do nothing and still return true.
  switch (nCommand) {
    case kVariables: case kItems: case kSources: case kBreakpoints: case kToggleBreakpoint:
    case kDeleteBreakpoint: case kDeleteAllBreakpoints: case kGoToBreakpoint:
    case kContinue: case kStepOver: case kStepInto: case kStepOut: case kExitMacro:
    case kUnloadSoundfile: case kPlaySoundfile: case kActivateSoundfile: case kLoadSoundfile:
      break;
    default:
      if (!bView && !bWatch) return false;
  }
  target.ApplyOutputLineLimit();
  if (bView) {
    target.SelectView(nCommand - kFirstViewSelector);
  } else if (bWatch) {
    // Each single watch button stands for one bit: 83 gives 1u << 2, which is 4. The last button
    // has no bit of its own and passes the whole mask.
    target.ToggleSelectedWatch(nCommand == kWatchAllButton ? IMacroDebugger::kWatchAll : 1u << (nCommand - kWatchFirst));
  } else {
    switch (nCommand) {
      case kVariables: target.EditSelectedVariable(); break;
      case kItems: target.ShowSelectedItem(); break;
      case kSources: target.ShowSelectedSource(); break;
      // An action in the breakpoint list itself (10) toggles the selected row just as the toggle
      // button (61) does.
      case kBreakpoints:
      case kToggleBreakpoint: target.ToggleSelectedBreakpoint(); break;
      case kDeleteBreakpoint: target.DeleteBreakpoints(false); break;
      case kDeleteAllBreakpoints: target.DeleteBreakpoints(true); break;
      case kGoToBreakpoint: target.GoToSelectedBreakpoint(); break;
      case kContinue: target.Continue(); break;
      case kStepOver: target.StepOver(); break;
      case kStepInto: target.StepInto(); break;
      case kStepOut: target.StepOut(); break;
      case kExitMacro: target.ExitMacro(); break;
      case kUnloadSoundfile: target.UnloadSelectedSoundfile(); break;
      case kPlaySoundfile:
        target.CallWithSelectedSoundfile(L"DebuggerPlay", L"No soundfile selected for playing.");
        break;
      case kActivateSoundfile:
        target.CallWithSelectedSoundfile(L"DebuggerActivate", L"No soundfile selected for activating.");
        break;
      case kLoadSoundfile: target.LoadSoundfile(); break;
      default: break;
    }
  }
  return true;
}

bool RunTraceUpdate(CTraceCommandTarget& target, int nControl) {
  using namespace trace_ctrl;
  switch (nControl) {
    case kSource: target.TakeBreakpointsFromTags(); return true;
    case kStack: target.SelectStackRow(); return true;
    case kErrors: case kSoftErrors: case kEndBreak: case kFloating: case kRunOutput:
      target.ReadOption(nControl);
      return true;
    case kSections: target.ChooseSection(); return true;
    case kLabels: target.ChooseLabel(); return true;
    default: return false;
  }
}

std::wstring VariableNameInScope(int nView, std::wstring_view listed) {
  // A global name is cut only when it starts with "@", while local and member names lose their
  // first character whatever it is. Names of other views stay whole.
  const bool bPrefixed = nView == kLocalView || nView == kMemberView || (nView == kGlobalView && listed.starts_with(L'@'));
  // The prefix must not be removed from an empty view, which is undefined behaviour.
  if (bPrefixed && !listed.empty()) listed.remove_prefix(1);
  return std::wstring(listed);
}

bool IsVariableEditAccepted(std::wstring_view command) { return EqualNoCase(command, L"okay"); }
