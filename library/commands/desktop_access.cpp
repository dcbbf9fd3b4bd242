/*
 * Keeps one process-wide pointer in an atomic, not owned and null until set.
 */
#include "library/commands/desktop_access.h"

#include <atomic>

namespace {

std::atomic<CDesktopAccess*> g_pAccess{nullptr};

}  // namespace

void SetDesktopAccess(CDesktopAccess* pAccess) { g_pAccess = pAccess; }

CDesktopAccess* GetDesktopAccess() { return g_pAccess; }
