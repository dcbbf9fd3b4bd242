/*
 * Both functions share one helper that fills an image, hands it to a drawing callback and copies
 * the pixels out once the callback returns. They differ in what the callback puts on the image: a
 * context's drawing, or a recording played over the full size.
 */
#include "platform/gdi/offscreen_test_support.h"

#include <QImage>
#include <QPainter>

#include "platform/gdi/metafile_player.h"
#include "platform/gdi/painter_context.h"

namespace platform {
namespace {

std::vector<Color> Drawn(int width, int height, Color background, const std::function<void(QImage&)>& draw) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(RedOf(background), GreenOf(background), BlueOf(background)));
  draw(image);
  std::vector<Color> pixels;
  pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  // Pixel (x, y) lands at index y * width + x: in an image 20 wide, (3, 2) is entry 43.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const QRgb pixel = image.pixel(x, y);
      pixels.push_back(Rgb(qRed(pixel), qGreen(pixel), qBlue(pixel)));
    }
  return pixels;
}

}  // namespace

std::vector<Color> PaintOffscreen(int width, int height, Color background,
                                  const std::function<void(DrawingContext&)>& draw) {
  return Drawn(width, height, background, [&](QImage& image) {
    PainterContext painter(image);  // ends its painting before the pixels are read
    draw(painter);
  });
}

std::vector<Color> PlayOffscreen(const MetafileWriter& picture, int width, int height, Color background) {
  return Drawn(width, height, background, [&](QImage& image) {
    QPainter painter(&image);
    PlayMetafile(picture, painter, QRectF(0, 0, width, height));
  });
}

}  // namespace platform
