#pragma once

#include <QPdfWriter>
#include <QString>
#include <memory>

#include "platform/gdi/painter_context.h"

namespace platform {

// A one-page PDF file the size of a window of the given pixels, drawn in
// picture units: ten logical units per screen pixel, as printouts are.
class PdfPage {
 public:
  static constexpr int kUnitsPerPixel = 10;

  PdfPage(const QString& path, Size pixels);
  DrawingContext& Context() { return *m_context; }
  // Writes the file; the page can no longer be drawn on.
  void Finish() { m_context.reset(); }

 private:
  QPdfWriter m_writer;
  std::unique_ptr<PainterContext> m_context;
};

}  // namespace platform
