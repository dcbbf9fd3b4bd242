#pragma once

#include <cstdint>
#include <string>

#include "debugger/debugger_links.h"

// The breakpoint list and the settings file as a debugger reaches them:
// these fill their places in the links.
void AddBreakpointLinks(SDebuggerLinks& links);

// True when the line of the loaded source has an enabled breakpoint (its
// flag word, as the last refresh left it).
bool IsBreakpointLine(const SourceFile& file, int32_t nLine);
// Places the process's breakpoints on the lines of a source just loaded
// (the program sets it as the source registry's loaded hook).
void ApplyBreakpointsOnLoad(SourceFile& file);
// Places the breakpoints of the loaded source with that exact name (none:
// of every loaded source) on its lines, under the environment's lock.
void RefreshBreakpoints(CShellDebugger& debugger, const std::wstring* pFile);
// The debugger's options, view and placements and the process's
// breakpoints from the settings file beside the program, or back into it.
void LoadDebuggerSettings(CShellDebugger& debugger);
void SaveDebuggerSettings(CShellDebugger& debugger);
