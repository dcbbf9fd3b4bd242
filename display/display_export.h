#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "display/display_picture.h"
#include "display_items/display_requests.h"
#include "platform/draw/drawing_context.h"

class QMainWindow;
class QPrinter;

// A display's picture sent out: recorded, put on the clipboard, saved as a
// picture file (format 0 EMF, 1 bitmap, 2 PNG) or printed on one page, whose
// end the owner hears as STOP through `post`. `parts` tells what the display
// shows at the moment.
class CDisplayExport {
 public:
  using Parts = std::function<SDisplayPictureParts()>;
  using Post = std::function<void(uint32_t code, uintptr_t param)>;

  CDisplayExport(QMainWindow& frame, Parts parts, Post post);

  // Screen colours (mode 0) or printer colours (1), at the client size, for
  // playing at the output size (empty: the client size too); null for an
  // empty client area.
  std::unique_ptr<platform::MetafileWriter> CreateMetafile(int mode, platform::Size outputSize = {}) const;
  platform::Size GetPictureSize() const;
  // The caption, " printed " and the local time.
  std::wstring GetPrintTitle() const;

  void Handle(display_req::SPrint& r);
  void Handle(display_req::SCopyToClipboard& r);
  void Handle(display_req::SSaveToFile& r);

 private:
  // Prints one page of the picture, then tells the owner STOP.
  void Print(const std::shared_ptr<QPrinter>& pPrinter, int mode);

  QMainWindow& m_frame;
  Parts m_parts;
  Post m_post;
};
