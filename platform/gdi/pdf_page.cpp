/*
 * Sets up a PDF page whose device pixels are already tenths of a screen pixel.
 */
#include "platform/gdi/pdf_page.h"

#include <QPageSize>

namespace platform {

PdfPage::PdfPage(const QString& path, Size pixels) : m_writer(path) {
  constexpr int kScreenDpi = 96;
  m_writer.setResolution(kScreenDpi * kUnitsPerPixel);
  m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  // 200 screen pixels make 200 * 72 / 96 = 150 points.
  m_writer.setPageSize(QPageSize(QSizeF(pixels.cx * 72.0 / kScreenDpi, pixels.cy * 72.0 / kScreenDpi),
                                 QPageSize::Point));
  m_context = std::make_unique<PainterContext>(m_writer, 1.0);
}

}  // namespace platform
