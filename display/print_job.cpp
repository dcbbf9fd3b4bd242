#include "display/print_job.h"

#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "graph/print_header.h"
#include "graph/print_layout.h"
#include "platform/gdi/metafile_player.h"
#include "platform/gdi/painter_context.h"
#include "platform/messages/message_box.h"
#include "platform/ui/gui_platform.h"

namespace {

// Pages are drawn at the printer's own resolution: recorded pictures keep
// their text in proportion when played, and the header is sized in points.
bool IsPdfName(const QString& name) { return name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive); }

std::unique_ptr<QPrinter> OpenNamedPrinter(const QString& name) {
  if (IsPdfName(name)) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(name);
    return printer;
  }
  if (platform::IsHeadless()) return nullptr;
  QPrinterInfo info = name.isEmpty() ? QPrinterInfo() : QPrinterInfo::printerInfo(name);
  if (info.isNull()) info = QPrinterInfo::defaultPrinter();
  if (info.isNull()) return nullptr;
  return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

}  // namespace

std::unique_ptr<QPrinter> OpenSettingsPrinter(const SPrintSettings& settings) {
  std::unique_ptr<QPrinter> printer = OpenNamedPrinter(QString::fromStdWString(settings.m_strPrinter));
  if (!printer || !printer->isValid()) return nullptr;
  if (settings.m_bLandscape == 0) printer->setPageOrientation(QPageLayout::Portrait);
  else if (settings.m_bLandscape == 1) printer->setPageOrientation(QPageLayout::Landscape);
  return printer;
}

bool PrintPage(QPrinter& printer, const SPrintSettings& settings, const std::wstring& title,
               const PagePicture& picture) {
  printer.setDocName(QString::fromWCharArray(kGraphPrintTitle));
  return DrawPage(printer, settings, title, picture);
}

bool DrawPage(QPaintDevice& page, const SPrintSettings& settings, const std::wstring& title,
              const PagePicture& picture) {
  QPainter painter;
  if (!painter.begin(&page)) return false;
  const SPrintDevice device{page.width(), page.height(), static_cast<double>(page.widthMM()),
                            static_cast<double>(page.heightMM())};
  {
    platform::PainterContext dc(painter, 1.0);
    DrawPrintHeader(dc, device, title, settings.m_fHeaderHeight);
  }
  const platform::Rect mm = GetPrintArea(settings, device.m_dWidthMm, device.m_dHeightMm);
  const QRect target(QPoint(MillimetresToDeviceX(device, mm.left), MillimetresToDeviceY(device, mm.top)),
                     QPoint(MillimetresToDeviceX(device, mm.right) - 1, MillimetresToDeviceY(device, mm.bottom) - 1));
  if (picture && target.isValid()) picture(painter, target);
  return painter.end();
}

bool PrintRequestedPage(QPrinter* pPrinter, const SPrintSettings& settings, const std::wstring& title,
                        const PagePicture& picture) {
  if (pPrinter) return PrintPage(*pPrinter, settings, title, picture);
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(settings);
  if (!printer) {
    platform::ShowMessageBox(L"Could not open default printer", L"Zeq", platform::MB_OK);
    return false;
  }
  return PrintPage(*printer, settings, title, picture);
}

PagePicture RecordedPicture(PictureRecorder record) {
  return [record = std::move(record)](QPainter& painter, const QRect& target) {
    const auto pPicture = record({target.width(), target.height()});
    if (pPicture && !pPicture->IsEmpty()) platform::PlayMetafile(*pPicture, painter, target);
  };
}
