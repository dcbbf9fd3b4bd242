#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "display_items/display_requests.h"
#include "platform/draw/metafile_writer.h"
#include "shell/core/print_settings.h"

class QMainWindow;
class QPrinter;

// A display's picture sent out: recorded, put on the clipboard, saved as a
// picture file (format 0 EMF, 1 bitmap, 2 PNG) or printed on one page, whose
// end the owner hears as STOP through `post` (0, or the code of a failed
// print when no page was made, after `log` had the line that says why, where
// one is known). `picture` records the display as it is at
// the moment, in screen colours (mode 0) or printer colours (1), for playing
// at the output size (empty: the client size); null for an empty client
// area.
class CDisplayExport {
 public:
  using Picture = std::function<std::unique_ptr<platform::MetafileWriter>(int mode, platform::Size output)>;
  using Post = std::function<void(uint32_t code, uintptr_t param)>;
  using Log = std::function<void(std::wstring line)>;

  CDisplayExport(QMainWindow& frame, Picture picture, Post post, Log log);

  // The caption, " printed " and the local time.
  std::wstring GetPrintTitle() const;

  void Handle(display_req::SPrint& r);
  void Handle(display_req::SCopyToClipboard& r);
  void Handle(display_req::SSaveToFile& r);

 private:
  // Prints one page of the picture with the settings of the request, then
  // tells the owner STOP.
  void Print(const std::shared_ptr<QPrinter>& pPrinter, int mode, const SPrintSettings& settings);

  QMainWindow& m_frame;
  Picture m_picture;
  Post m_post;
  Log m_log;
};
