#include "app/gui_print_dialog.h"

#include <QPrinter>

#include "display/sp_graph_print_dlg.h"
#include "platform/ui/gui_platform.h"
#include "shell/core/print_settings.h"

namespace {

// The dialog of the print command shows a picture of 640 by 480 pixels.
void ShowGuiPrintDialog() { RunGraphPrintDialog({640, 480}); }

}  // namespace

void InstallGuiPrintDialog() {
  if (!platform::IsHeadless()) SetPrintDialogHandler(ShowGuiPrintDialog);
}
