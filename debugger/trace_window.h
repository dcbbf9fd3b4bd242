#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <string>

#include "platform/messages/thread_messages.h"

class CItem;
class CShellDebugger;
class CShellInstance;

// The debugger's trace window as the debugger sees it: the debug object
// of the macro library with its dialogs and the TABLE items they show.
// Every call comes from the shell's own thread.
class ITraceWindow {
 public:
  virtual ~ITraceWindow() = default;

  // Finds the debug object and its main dialog; false without both (the
  // window then forgets whatever it found).
  virtual bool Attach(CShellDebugger& debugger) = 0;
  // Shows the dialogs as the debugger's options and placements say.
  virtual void Show(CShellDebugger& debugger) = 0;
  // Reads the placements into the debugger, hides the dialogs and forgets
  // the debug object.
  virtual void Detach(CShellDebugger& debugger) = 0;
  // The debug object whose private methods the debugger calls back; none
  // while detached.
  virtual CShellInstance* GetDebugObject() = 0;

  // The controls of a state (running, stopped, in a callback).
  virtual void ShowState(CShellDebugger& debugger, int32_t nState) = 0;
  // The macro stands at a statement: the stack, the source at the current
  // frame's line, its sections and the selected view.
  virtual void ShowPosition(CShellDebugger& debugger) = 0;
  // Rows for the output console, oldest first.
  virtual void ShowOutput(const std::vector<std::wstring>& rows) = 0;

  // The integer the script asks as output line limit; none when its
  // variable holds no integer.
  virtual std::optional<int32_t> ReadOutputLineLimit() = 0;
  // The limit in force: the console, the script's variable and its
  // settings table get it.
  virtual void ShowOutputLineLimit(int32_t nLimit) = 0;

  // A message from a MENU item of the shell: true when it came from the
  // trace window's dialogs (the window then runs the command it means).
  virtual bool HandleMessage(CShellDebugger& debugger, CItem& menu, const platform::ThreadMessage& msg) = 0;
};
