#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw/drawing_context.h"
#include "shell/core/print_settings.h"

class QPainter;
class QPaintDevice;
class QPrinter;
namespace platform {
class MetafileWriter;
}

// One printed page of a graph or display, on the printer the print settings
// or the print dialog chose.

// The printer of the settings: a name ending in ".pdf" prints into that PDF
// file; otherwise the installed printer of that name or else the default
// printer. Null when there is none (always so without a display). The
// orientation follows the settings (0 portrait, 1 landscape, else the
// printer's own).
std::unique_ptr<QPrinter> OpenSettingsPrinter(const SPrintSettings& settings);

// Draws the picture stretched into the target rectangle of the page.
using PagePicture = std::function<void(QPainter& painter, const QRect& target)>;

// Prints one page: the header with the title, then the picture into the
// print area of the settings. A printer that prints into a PDF file has the
// page made in memory, on its page layout and resolution and under its
// document name, and written through a temporary file beside the target,
// so that a file that cannot be written keeps its old content. False when
// no page was made (memory refused it too); pRefusal, where given, then
// gets the line that names the file, the side that failed and the reason
// (empty where no file was concerned).
bool PrintPage(QPrinter& printer, const SPrintSettings& settings, const std::wstring& title,
               const PagePicture& picture, std::wstring* pRefusal = nullptr);
// The same page drawn on any device whose size in millimetres is known. A
// drawing that throws ends the page first and then goes on throwing.
bool DrawPage(QPaintDevice& page, const SPrintSettings& settings, const std::wstring& title,
              const PagePicture& picture);

// The page a print request asked for, with the settings of that moment, so
// that prints asked for one after another each land where they were sent:
// on the printer given, or else on the printer of the settings (without one
// the user hears "Could not open default printer"). False when no page was
// made, with pRefusal as PrintPage gives it.
bool PrintRequestedPage(QPrinter* pPrinter, const SPrintSettings& settings, const std::wstring& title,
                        const PagePicture& picture, std::wstring* pRefusal = nullptr);

// Records a picture for the pixel size of the page's target (empty: the
// client size); null when there is nothing to record.
using PictureRecorder = std::function<std::unique_ptr<platform::MetafileWriter>(platform::Size outputSize)>;
// The picture recorded for the target rectangle and played into it: what
// is computed per pixel (a waveform's envelope) is computed at the page's
// resolution, not the screen's.
PagePicture RecordedPicture(PictureRecorder record);


// The header title of a graph outside a display.
inline constexpr wchar_t kGraphPrintTitle[] = L"Zeq Graphics Printout";
