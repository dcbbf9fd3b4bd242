#include "platform/gdi/metafile_player.h"

#include <QPainter>
#include <memory>

#include "platform/gdi/image_on_this_thread.h"
#include "platform/gdi/painter_context.h"

namespace platform {
namespace {

// The resolution texts are measured at while recording (ScreenTextMeasure's
// surface): a recording's pixels stand for pixels of it on every device.
int RecordingPixelsPerInch() { return QImage(1, 1, QImage::Format_RGB32).logicalDpiY(); }

}  // namespace

void PlayMetafile(const MetafileWriter& picture, QPainter& painter, const QRectF& target) {
  if (picture.IsEmpty() || target.isEmpty() || !painter.isActive()) return;
  const Size client = picture.ClientSize();
  painter.save();
  painter.translate(target.topLeft());
  painter.scale(target.width() / client.cx, target.height() / client.cy);
  painter.setClipRect(QRectF(0, 0, client.cx, client.cy), Qt::IntersectClip);
  {
    PainterContext dc(painter, MetafileWriter::kUnitsPerPixel, RecordingPixelsPerInch());
    picture.Play(dc);
  }
  painter.restore();
}

QImage RenderMetafile(const MetafileWriter& picture) {
  if (picture.IsEmpty()) return {};
  const Size client = picture.ClientSize();
  // Painted in the raster engine's own format, then given three bytes a pixel.
  QImage image(client.cx, client.cy, QImage::Format_RGB32);
  if (image.isNull()) return {};
  image.fill(Qt::black);
  {
    PainterContext dc(image, MetafileWriter::kUnitsPerPixel);
    picture.Play(dc);
  }
  return ConvertOnThisThread(image, QImage::Format_BGR888);
}

MetafileWriter::TextMeasure ScreenTextMeasure() {
  auto surface = std::make_shared<QImage>(1, 1, QImage::Format_RGB32);
  auto dc = std::shared_ptr<PainterContext>(new PainterContext(*surface), [surface](PainterContext* p) { delete p; });
  return [dc](const Font& font, std::wstring_view text) {
    dc->SetFont(font);
    return dc->TextExtent(text);
  };
}

}  // namespace platform
