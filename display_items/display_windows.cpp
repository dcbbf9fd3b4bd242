/*
 * Keeps the one process-wide IDisplayWindows, at first an implementation that does nothing and
 * answers null. The pointer is not owned: an installed implementation must live until it is
 * replaced.
 */
#include "display_items/display_windows.h"

#include <atomic>

#include "shell/core/window_state.h"

namespace {

class CNoDisplayWindows final : public IDisplayWindows {
 public:
  void CloseDisplay(platform::WindowHandle) override {}
  std::unique_ptr<CWindowStateAccess> ReadWindowState(platform::WindowHandle) override { return nullptr; }
  std::shared_ptr<QPrinter> RunPrintDialog(int32_t, int32_t) override { return nullptr; }
};

CNoDisplayWindows g_noDisplayWindows;
std::atomic<IDisplayWindows*> g_pDisplayWindows{&g_noDisplayWindows};

}  // namespace

// Null selects g_noDisplayWindows, so DisplayWindows can dereference the pointer without a check.
void SetDisplayWindows(IDisplayWindows* pWindows) { g_pDisplayWindows = pWindows ? pWindows : &g_noDisplayWindows; }

IDisplayWindows& DisplayWindows() { return *g_pDisplayWindows; }
