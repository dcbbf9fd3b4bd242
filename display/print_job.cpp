#include "display/print_job.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cerrno>
#include <exception>
#include <string_view>

#include "graph/print_header.h"
#include "graph/print_layout.h"
#include "platform/files/file_io.h"
#include "platform/files/path_kind.h"
#include "platform/files/replace_file.h"
#include "platform/gdi/metafile_player.h"
#include "platform/gdi/painter_context.h"
#include "platform/memory/out_of_memory.h"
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

bool PrintsIntoPdfFile(const QPrinter& printer) {
  return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

// Gives the refusal line, where one is asked for; a line memory cannot
// hold is left out (the page's code still tells the failure).
template <class Make>
void Refuse(std::wstring* pRefusal, Make make) {
  if (!pRefusal) return;
  try {
    *pRefusal = make();
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
  }
}

// The page the printer would print into its PDF file, made in memory on
// the printer's page layout and resolution and under its document name;
// empty when it could not be drawn.
QByteArray MakePdfPage(const QPrinter& printer, const SPrintSettings& settings, const std::wstring& title,
                       const PagePicture& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::WriteOnly)) return {};
  {
    QPdfWriter writer(&buffer);
    writer.setPdfVersion(printer.pdfVersion());
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
    if (!DrawPage(writer, settings, title, picture)) return {};
  }
  return bytes;
}

// QPrinter would open (and cut) the file itself at the page's start and
// take no failure from its end: a full disk or a link to a FIFO without a
// reader would leave a broken file or wait for ever. The page is made
// first and then written as every other file is.
bool PrintPdfFile(const QPrinter& printer, const SPrintSettings& settings, const std::wstring& title,
                  const PagePicture& picture, std::wstring* pRefusal) {
  // The name as the macro gave it where the printer took it from there: Qt's
  // copy cannot carry a byte of a name that is not UTF-8.
  const QString given = QString::fromStdWString(settings.m_strPrinter);
  const std::wstring name = given == printer.outputFileName() ? settings.m_strPrinter
                                                              : printer.outputFileName().toStdWString();
  QByteArray page;
  try {
    page = MakePdfPage(printer, settings, title, picture);
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
    Refuse(pRefusal, [&] { return L"PDF not printed: memory refused the page for '" + name + L"'"; });
    return false;
  }
  if (page.isEmpty()) {
    Refuse(pRefusal,
           [&] { return L"PDF not printed: the page for '" + name + L"' could not be drawn"; });
    return false;
  }
  const std::string_view bytes(page.constData(), static_cast<size_t>(page.size()));
  platform::SReplaceFailure failure;
  if (platform::ReplaceFileWith(platform::NativeFormOf(name), [bytes](int fd) { return platform::WriteAll(fd, bytes); },
                                static_cast<int64_t>(bytes.size()), &failure))
    return true;
  const int error = errno;
  Refuse(pRefusal, [&] {
    return L"PDF not printed: " + platform::PathRefusal(failure.bTemporaryRefused ? platform::EPathSide::kTemporary
                                                                                  : platform::EPathSide::kDestination,
                                                        name, error);
  });
  return false;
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
               const PagePicture& picture, std::wstring* pRefusal) {
  printer.setDocName(QString::fromWCharArray(kGraphPrintTitle));
  if (PrintsIntoPdfFile(printer)) return PrintPdfFile(printer, settings, title, picture, pRefusal);
  try {
    return DrawPage(printer, settings, title, picture);
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
    Refuse(pRefusal, [] { return std::wstring(L"Page not printed: memory refused it"); });
    return false;
  }
}

bool DrawPage(QPaintDevice& page, const SPrintSettings& settings, const std::wstring& title,
              const PagePicture& picture) {
  auto pPainter = std::make_unique<QPainter>();
  QPainter& painter = *pPainter;
  if (!painter.begin(&page)) return false;
  std::exception_ptr failure;
  try {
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
  } catch (...) {
    failure = std::current_exception();
  }
  // The page ends here, not in the painter's destructor, which may not
  // throw: the end writes the document, and memory may refuse it too.
  bool ended = false;
  try {
    ended = painter.end();
  } catch (...) {
    if (!failure) failure = std::current_exception();
    // An end cut short would be tried again by the destructor: the painter
    // is left to the process instead.
    if (painter.isActive()) (void)pPainter.release();
  }
  if (failure) std::rethrow_exception(failure);
  return ended;
}

bool PrintRequestedPage(QPrinter* pPrinter, const SPrintSettings& settings, const std::wstring& title,
                        const PagePicture& picture, std::wstring* pRefusal) {
  if (pPrinter) return PrintPage(*pPrinter, settings, title, picture, pRefusal);
  std::unique_ptr<QPrinter> printer = OpenSettingsPrinter(settings);
  if (!printer) {
    platform::ShowMessageBox(L"Could not open default printer", L"Zeq", platform::MB_OK);
    return false;
  }
  return PrintPage(*printer, settings, title, picture, pRefusal);
}

PagePicture RecordedPicture(PictureRecorder record) {
  return [record = std::move(record)](QPainter& painter, const QRect& target) {
    const auto pPicture = record({target.width(), target.height()});
    if (pPicture && !pPicture->IsEmpty()) platform::PlayMetafile(*pPicture, painter, target);
  };
}
