/*
 * Implements the display-window interface by forwarding each call to the display thread, the
 * window state or the print dialog, and registers that implementation.
 */
#include "display/gui_display_windows.h"

#include "display/display_thread.h"
#include "display/display_window_state.h"
#include "display/sp_graph_print_dlg.h"
#include "display_items/display_windows.h"

namespace {

class CGuiDisplayWindows final : public IDisplayWindows {
 public:
  void CloseDisplay(platform::WindowHandle hDisplay) override {
    // The owner is forgotten first, so it is no longer registered when the close begins.
    CSPDisplayThread::ForgetOwner(hDisplay);
    CSPDisplayThread::CloseDisplay(hDisplay);
  }
  std::unique_ptr<CWindowStateAccess> ReadWindowState(platform::WindowHandle hDisplay) override {
    return std::make_unique<CDisplayWindowState>(hDisplay);
  }
  std::shared_ptr<QPrinter> RunPrintDialog(int32_t nWidth, int32_t nHeight) override {
    return RunGraphPrintDialog({nWidth, nHeight});
  }
};

}  // namespace

void InstallGuiDisplayWindows() {
  // Registered by address, so it needs static storage; a repeated call registers the same object
  // again.
  static CGuiDisplayWindows windows;
  SetDisplayWindows(&windows);
}
