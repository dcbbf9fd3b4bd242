#pragma once

#include <memory>
#include <utility>

#include "display_items/display_windows.h"
#include "display_items/picture_requests.h"
#include "display_items/print_request.h"

// The Print keyword's requests for a display or a graph; send is the
// proxy's typed send, true when the window answered.
namespace picture_print {

// One page on the printer of the print settings.
template <class Send>
bool OnPrinter(Send&& send, int32_t pictureMode) {
  picture_req::SPrint request{nullptr, pictureMode};
  return send(request);
}

// The print dialog, in the GUI thread; when confirmed, one page on the
// printer chosen there. False when cancelled.
template <class Send>
bool WithDialog(Send&& send, int32_t pictureMode) {
  picture_req::SGetClientSize size;
  if (!send(size)) return false;
  std::shared_ptr<QPrinter> pPrinter = DisplayWindows().RunPrintDialog(size.m_nWidth, size.m_nHeight);
  if (!pPrinter) return false;
  picture_req::SPrint request{std::move(pPrinter), pictureMode};
  return send(request);
}

// The clipboard, a file, the printer (which always succeeds: without one
// the user is told) or the print dialog, as the request says; a file that
// could not be written fills pError (where given).
template <class Send>
bool PrintOrCopy(Send&& send, const SPrintRequest& print, SPictureFileError* pError) {
  switch (print.m_target) {
    case SPrintRequest::kClipboard: {
      picture_req::SCopyToClipboard copy{print.m_nPictureMode, false};
      return send(copy) && copy.m_bResult;
    }
    case SPrintRequest::kFile: {
      picture_req::SSaveToFile save{print.m_strPath, print.m_nPictureMode, print.m_nFileFormat, false};
      if (!send(save)) return false;
      if (pError) *pError = {save.m_nError, save.m_bTemporaryRefused};
      return save.m_bResult;
    }
    case SPrintRequest::kPrinter:
      OnPrinter(send, print.m_nPictureMode);
      return true;
    case SPrintRequest::kDialog:
      return WithDialog(send, print.m_nPictureMode);
  }
  return false;
}

}  // namespace picture_print
