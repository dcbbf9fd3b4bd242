#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graph/graph_layout.h"
#include "platform/draw/drawing_context.h"
#include "shell/core/print_settings.h"

class CGOCursorWnd;
class CGraphOwnerLink;
class CGraphView;
class QPrinter;
class QWidget;
namespace platform {
class MetafileWriter;
}

// The graph's picture in screen colours (mode 0) or printer colours (1):
// drawn into a rectangle of any context, recorded at the client size (null
// for an empty client area), put on the clipboard, saved as a picture file
// (format 0 EMF, 1 bitmap, 2 PNG), printed, or handed to the user's
// "Copy/Print..." choice.
class CGraphPicture {
 public:
  struct SParts {
    CGraphView& view;
    std::array<CGOCursorWnd*, kGraphViews> plots;
    // The shown views, bit v for view v.
    std::function<uint32_t()> shownViews;
    // The display that holds the graph: its print title, its picture, and
    // the shell told STOP once a page is printed.
    CGraphOwnerLink& owner;
    // The parent of the dialogs (none before the window is made).
    std::function<QWidget*()> parent;
  };
  explicit CGraphPicture(SParts parts) : m_parts(std::move(parts)) {}

  // The graph's windows, then the cursors over the shown views.
  void Draw(platform::DrawingContext& dc, const platform::Rect& target, int mode);
  // Recorded at the client size, for playing at the output size (empty:
  // the client size too).
  std::unique_ptr<platform::MetafileWriter> CreateMetafile(int mode, platform::Size outputSize = {});
  // False when nothing could be copied or written (a file's error and side
  // as platform::SavePictureFile gives them).
  bool CopyToClipboard(int mode);
  bool SaveToFile(const std::string& path, int mode, int format, int* pError = nullptr,
                  bool* pTemporaryRefused = nullptr);

  // The header of its printed page: its display's, or else the graph's own.
  std::wstring GetPrintTitle() const;
  // Prints one page with the print settings given on the printer (none:
  // the printer of those settings), then tells the owning shell STOP (0, or
  // the code of a failed print when no page was made).
  void Print(const std::shared_ptr<QPrinter>& pPrinter, int mode, const SPrintSettings& settings);
  // The same with the settings of now, once the event loop runs again: the
  // shell goes on at once, while the page (and a message box) may take long.
  void PrintSoon(const std::shared_ptr<QPrinter>& pPrinter, int mode);
  // The "Copy/Print..." choice: the selection dialog, then the copy, the
  // print dialog and page, or the file dialog and file it asks for.
  void CopyOrPrint();

 private:
  SParts m_parts;
};
