#include "platform/gdi/image_on_this_thread.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Qt fills up to 96 spans of a textured fill itself and hands more to its
// pool; a band of 32 device rows stays below that with up to two spans a
// row besides (a clip of several rectangles).
constexpr int kBandRows = 32;
// Qt converts images of fewer pixels than this itself.
constexpr qsizetype kConvertedPixels = 1 << 16;

bool IsPlainCopy(const QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
  // Unscaled pixels of the raster engine's own formats are blended row by
  // row on the calling thread.
  return painter.worldTransform().type() <= QTransform::TxTranslate && target.size() == source.size() &&
         (image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

void DrawImageOnThisThread(QPainter& painter, const QRectF& target, const QImage& image, const QRectF& source) {
  const QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster) {
    // Other engines (a PDF page) keep the image whole and take it as it is
    // in a format of 32 bits; they convert any other.
    if (image.depth() == 32) {
      painter.drawImage(target, image, source);
    } else if (const QImage converted = ConvertOnThisThread(image, QImage::Format_RGB32); !converted.isNull()) {
      painter.drawImage(target, converted, source);
    }
    return;
  }
  const QTransform world = painter.worldTransform();
  const QRectF device = world.mapRect(target);
  const int top = static_cast<int>(std::floor(device.top())), bottom = static_cast<int>(std::ceil(device.bottom()));
  if (bottom - top <= kBandRows || IsPlainCopy(painter, target, image, source)) {
    painter.drawImage(target, image, source);
    return;
  }
  const int left = static_cast<int>(std::floor(device.left())) - 1;
  const int width = static_cast<int>(std::ceil(device.right())) + 1 - left;
  for (int y = top; y < bottom; y += kBandRows) {
    painter.save();
    painter.resetTransform();
    painter.setClipRect(QRect(left, y, width, kBandRows), Qt::IntersectClip);
    painter.setWorldTransform(world);
    painter.drawImage(target, image, source);
    painter.restore();
  }
}

QImage ConvertOnThisThread(const QImage& image, QImage::Format format) {
  if (image.isNull() || image.format() == format) return image;
  const int width = image.width(), height = image.height();
  const int bandRows = static_cast<int>(std::clamp<qsizetype>(kConvertedPixels / width - 1, 1, height));
  if (bandRows >= height) return image.convertToFormat(format);
  QImage converted(width, height, format);
  if (converted.isNull()) return {};
  for (int y = 0; y < height; y += bandRows) {
    const int rows = std::min(bandRows, height - y);
    const QImage band = image.copy(0, y, width, rows).convertToFormat(format);
    if (band.isNull()) return {};
    const size_t bytes = static_cast<size_t>(std::min(band.bytesPerLine(), converted.bytesPerLine()));
    for (int row = 0; row < rows; ++row) std::memcpy(converted.scanLine(y + row), band.constScanLine(row), bytes);
  }
  converted.setDotsPerMeterX(image.dotsPerMeterX());
  converted.setDotsPerMeterY(image.dotsPerMeterY());
  return converted;
}

}  // namespace platform
