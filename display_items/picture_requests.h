#pragma once

#include <cstdint>
#include <memory>
#include <string>

class QPrinter;

// The picture requests both displays and graphs answer.
namespace picture_req {

// The size of the window's picture (its client area) in pixels.
struct SGetClientSize {
  int32_t m_nWidth = 0;
  int32_t m_nHeight = 0;
};
// One printed page of the window's picture in a picture mode (0 screen, 1
// printer colours): on the printer given, or else on the printer of the
// print settings; the page keeps the settings that hold when the request
// arrives. Answered first; the owning shell then hears STOP, with the
// failed print's code when no page was made.
struct SPrint {
  std::shared_ptr<QPrinter> m_pPrinter;
  int32_t m_nPictureMode = 1;
};
// The window's picture (picture mode 0 screen colours, 1 printer colours) on
// the clipboard or in a picture file (format 0 EMF, 1 bitmap, 2 PNG; a
// native path); m_bResult is false when nothing was copied or written, and
// a file that could not be written gives the system's error (else 0) and
// whether the temporary file beside it was refused rather than the file.
struct SCopyToClipboard {
  int32_t m_nPictureMode = 0;
  bool m_bResult = false;
};
struct SSaveToFile {
  std::string m_strPath;
  int32_t m_nPictureMode = 0;
  int32_t m_nFormat = 0;
  bool m_bResult = false;
  int m_nError = 0;
  bool m_bTemporaryRefused = false;
};

}  // namespace picture_req
