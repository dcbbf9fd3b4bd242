/*
 * Sends a picture of the display to the clipboard, a file or a printer, taking it from the
 * m_picture callback each time. Copying and saving finish within the request and put their outcome
 * in it. Printing only queues Print, whose outcome arrives later as a posted kDeviceStop.
 */
#include "display/display_export.h"

#include <QMainWindow>
#include <QTimer>
#include <ctime>

#include "display/print_job.h"
#include "graph/print_layout.h"
#include "platform/gdi/picture_file.h"
#include "platform/ui/clipboard.h"
#include "shell/core/return_codes.h"
#include "shell/core/shell_messages.h"

CDisplayExport::CDisplayExport(QMainWindow& frame, Picture picture, Post post, Log log)
    : m_frame(frame), m_picture(std::move(picture)), m_post(std::move(post)), m_log(std::move(log)) {}

std::wstring CDisplayExport::GetPrintTitle() const {
  return PrintTitle(m_frame.windowTitle().toStdWString(), std::time(nullptr));
}

void CDisplayExport::Handle(display_req::SCopyToClipboard& r) {
  const auto picture = m_picture(r.m_nPictureMode, {});
  r.m_bResult = picture && platform::WriteClipboardPicture(*picture);
}

void CDisplayExport::Handle(display_req::SSaveToFile& r) {
  // Without a picture the save isn't tried: the result is false and m_nError keeps its value.
  const auto picture = m_picture(r.m_nPictureMode, {});
  r.m_bResult =
      picture && platform::SavePictureFile(*picture, r.m_strPath, r.m_nFormat, &r.m_nError, &r.m_bTemporaryRefused);
}

// The callback holds its own copies and a share of the printer, so the request may end first. With
// the frame as context, the call is dropped if the frame is gone.
void CDisplayExport::Handle(display_req::SPrint& r) {
  // The shell goes on at once: the page (and a message box) may take long,
  // and the settings it changes meanwhile belong to its next print.
  QTimer::singleShot(0, &m_frame, [this, pPrinter = r.m_pPrinter, mode = r.m_nPictureMode,
                                   settings = GetPrintSettings()] { Print(pPrinter, mode, settings); });
}

void CDisplayExport::Print(const std::shared_ptr<QPrinter>& pPrinter, int mode, const SPrintSettings& settings) {
  std::wstring refusal;
  const bool printed = PrintRequestedPage(
      pPrinter.get(), settings, GetPrintTitle(),
      RecordedPicture([this, mode](platform::Size output) { return m_picture(mode, output); }), &refusal);
  if (!refusal.empty()) m_log(std::move(refusal));
  m_post(shell_msg::kDeviceStop, printed ? 0 : rc::kDisplayPrintFailed);
}
