/*
 * Keeps one process-wide copy of the links, null until set.
 */
#include "debugger/debugger_links.h"

namespace {

SDebuggerLinks g_links;

}  // namespace

void SetDebuggerLinks(const SDebuggerLinks& links) { g_links = links; }

const SDebuggerLinks& GetDebuggerLinks() { return g_links; }
