#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messages/thread_messages.h"
#include "shell/items/item.h"

class CShell;
class CSPOut;
class CNumMatrix;
class VariableTable;

// What the frames, the statement executor and the debugger give a shell.
// The shell works without them (no frames, command lines go nowhere); each
// of those parts overrides what it supplies and the environment hands the
// one object to every shell it creates. Items answer for themselves (CItem).
class CShellServices {
 public:
  virtual ~CShellServices() = default;

  // Frames and the executor.
  virtual bool HasFrame(CShell&) { return false; }
  // Executes the top frame's next statement; false when it has none.
  virtual bool RunNextStatement(CShell&) { return false; }
  // Tells a debugger, pops the top frame; true while frames remain.
  virtual bool PopFrame(CShell&) { return false; }
  // A RUN text: split into words and dispatched, not parsed for variables.
  virtual void RunCommandLine(CShell&, const std::wstring&) {}
  virtual VariableTable* GetLocalVariables(CShell&) { return nullptr; }
  virtual VariableTable* GetInstanceVariables(CShell&) { return nullptr; }
  // Creates the debugger (running "MACRO DEBUG" in the top frame first);
  // true when one exists afterwards.
  virtual bool EnterDebugMode(CShell&, bool /*bBreak*/, const std::wstring* /*pText*/) { return false; }
  virtual bool HasDebugger(CShell&) { return false; }
  // Passes a trace line to an attached debugger.
  virtual void Trace(CShell&, const std::wstring&) {}
  // Switches an attached debugger: 0 ends debug mode, 1 runs on (breaking
  // at the start of the named macro when one is given).
  virtual void SetDebugBreakState(CShell&, int /*nState*/, const std::wstring* /*pMacro*/) {}
  // An attached debugger stops at the next statement.
  virtual void DebugBreakNow(CShell&) {}
  // The shell is being destroyed: its debugger goes.
  virtual void DeleteDebugger(CShell&) {}
  // The debugger takes a MENU item's message for its own trace window.
  virtual bool DebuggerClaimsMessage(CShell&, CItem& /*menu*/, const platform::ThreadMessage&) { return false; }
  // An item message's text, reported to an attached debugger.
  virtual void OnWatchEvent(CShell&, CItem& /*item*/, const std::wstring& /*text*/) {}

  // A thread message outside the shell's range that none of its items
  // claimed (timers nobody claimed); true when something took it.
  virtual bool DispatchThreadMessage(CShell&, const platform::ThreadMessage&) { return false; }

  // A new TABLE item of the matrix (fields X...); none when it cannot be made.
  virtual CItem* MakeTableFromMatrix(CShell&, const CNumMatrix&) { return nullptr; }
  // A new one-field TABLE item of the file names; none when it cannot be made.
  virtual CItem* MakeFileNameTable(CShell&, const std::vector<std::wstring>&) { return nullptr; }
  // An INSTANCE item is going: frames running its methods run on without it.
  virtual void ForgetInstance(CShell&, const CItem& /*instance*/) {}
  // Tells an attached debugger of a deletion (watch bit 4) or a refusal (8).
  virtual void OnDeletionWatch(CShell&, const SItemNode& /*node*/, int /*nWatchBit*/) {}
  // Lets an attached debugger drop watches of items that are gone.
  virtual void PruneWatches(CShell&) {}
};
