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

// What the frames and the statement executor give a shell.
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
  // Pops the top frame; true while frames remain.
  virtual bool PopFrame(CShell&) { return false; }
  // A RUN text: split into words and dispatched, not parsed for variables.
  virtual void RunCommandLine(CShell&, const std::wstring&) {}
  virtual VariableTable* GetLocalVariables(CShell&) { return nullptr; }
  virtual VariableTable* GetInstanceVariables(CShell&) { return nullptr; }

  // A thread message outside the shell's range that none of its items
  // claimed (timers nobody claimed); true when something took it.
  virtual bool DispatchThreadMessage(CShell&, const platform::ThreadMessage&) { return false; }

  // A new TABLE item of the matrix (fields X...); none when it cannot be made.
  virtual CItem* MakeTableFromMatrix(CShell&, const CNumMatrix&) { return nullptr; }
  // A new one-field TABLE item of the file names; none when it cannot be made.
  virtual CItem* MakeFileNameTable(CShell&, const std::vector<std::wstring>&) { return nullptr; }
  // An INSTANCE item is going: frames running its methods run on without it.
  virtual void ForgetInstance(CShell&, const CItem& /*instance*/) {}
};
