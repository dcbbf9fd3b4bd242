#include "app/gui_print_dialog.h"

#include <QPrintDialog>
#include <QPrinter>

#include "platform/ui/gui_thread.h"
#include "platform/ui/gui_platform.h"
#include "shell/core/print_settings.h"

namespace {

void ShowGuiPrintDialog() {
  platform::RunInGuiThread([] {
    const SPrintSettings settings = GetPrintSettings();
    QPrinter printer;
    if (!settings.m_strPrinter.empty()) printer.setPrinterName(QString::fromStdWString(settings.m_strPrinter));
    printer.setPageOrientation(settings.m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() != QDialog::Accepted) return;
    ModifyPrintSettings([&](SPrintSettings& chosen) {
      chosen.m_strPrinter = printer.printerName().toStdWString();
      chosen.m_bLandscape = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    });
  });
}

}  // namespace

void InstallGuiPrintDialog() {
  if (!platform::IsHeadless()) SetPrintDialogHandler(ShowGuiPrintDialog);
}
