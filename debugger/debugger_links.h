#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CShell;
class CShellDebugger;
class ITraceWindow;
struct SourceFile;

// What the debugger takes from its neighbours: the process-wide breakpoint
// list, the settings file and the trace window of the macro library. Each
// is a plain function the program sets once at start-up (tests set their
// own); without one the debugger goes without.
struct SDebuggerLinks {
  // True when the line (index from 0) of the loaded file has an enabled
  // breakpoint. Asked before every statement while the debugger runs.
  bool (*m_isBreakpointLine)(const SourceFile& file, int32_t nLine) = nullptr;
  // Moves the breakpoints of one loaded file (none: of all) onto lines
  // that hold statements.
  void (*m_refreshBreakpoints)(CShellDebugger& debugger, const std::wstring* pFile) = nullptr;
  // Reads the options, placements and breakpoints when the debugger
  // switches on; writes them when it switches off.
  void (*m_readSettings)(CShellDebugger& debugger) = nullptr;
  void (*m_writeSettings)(CShellDebugger& debugger) = nullptr;
  // The trace window of a new debugger.
  std::unique_ptr<ITraceWindow> (*m_makeTraceWindow)(CShell& shell) = nullptr;
};

void SetDebuggerLinks(const SDebuggerLinks& links);
const SDebuggerLinks& GetDebuggerLinks();
