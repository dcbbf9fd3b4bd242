#pragma once

#include <memory>

#include "shell/core/macro_debugger.h"

class CShell;

// The debugger of a shell entering debug mode: a running macro first calls
// the library's DEBUG macro (which makes the trace window's debug object),
// then the debugger is made with the trace window of the debugger links.
std::unique_ptr<IMacroDebugger> MakeShellDebugger(CShell& shell);
