/*
 * Prepares a shell for debugging by stepping its DEBUG macro to the end on the shell's own frames,
 * and only then makes the debugger, with a null window when no maker is linked.
 */
#include "debugger/debugger_factory.h"

#include "debugger/debugger_links.h"
#include "debugger/shell_debugger.h"
#include "debugger/trace_window.h"
#include "library/interpreter/frame.h"
#include "library/interpreter/interpreter.h"
#include "shell/core/shell.h"
#include "shell/core/shell_services.h"

namespace {

// Runs "MACRO DEBUG" as an inline command of the top frame until that
// frame is on top again.
void RunDebugMacro(CShell& shell) {
  CFrame* pTop = GetTopFrame(shell);
  std::wstring error;
  if (!pTop || !pTop->ParseInline(L"MACRO DEBUG", error)) return;
  const int32_t nRunState = shell.GetRunState();
  shell.SetRunState(CShell::kRunning);
  CShellServices& services = shell.GetServices();
  do {
    shell.TakeEnvironmentStop();
    if (shell.GetRunState() != CShell::kRunning) break;
    // When no statement was run the top frame is popped, which is how the loop gets back to pTop.
    if (!services.RunNextStatement(shell)) shell.PopFrame();
  } while (services.HasFrame(shell) && GetTopFrame(shell) != pTop);
  // Put back however the loop ended, also after a break.
  shell.SetRunState(nRunState);
}

}  // namespace

std::unique_ptr<IMacroDebugger> MakeShellDebugger(CShell& shell) {
  RunDebugMacro(shell);
  auto makeWindow = GetDebuggerLinks().m_makeTraceWindow;
  return std::make_unique<CShellDebugger>(shell, makeWindow ? makeWindow(shell) : nullptr);
}
