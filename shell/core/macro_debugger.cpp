/*
 * Keeps one factory pointer for all threads, atomically, null until one is set.
 */
#include "shell/core/macro_debugger.h"

#include <atomic>

namespace {

std::atomic<MacroDebuggerFactory> g_factory{nullptr};

}  // namespace

void SetMacroDebuggerFactory(MacroDebuggerFactory factory) { g_factory = factory; }

MacroDebuggerFactory GetMacroDebuggerFactory() { return g_factory; }
