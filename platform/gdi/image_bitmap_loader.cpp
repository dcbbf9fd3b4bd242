#include "platform/gdi/image_bitmap_loader.h"

#include <QImage>
#include <QImageReader>

#include "platform/gdi/image_on_this_thread.h"

namespace platform {

bool ImageBitmapLoader::LoadBitmapFile(const std::wstring& path, Bitmap& out) const {
  out = Bitmap{};
  QImageReader reader(QString::fromStdWString(path));
  QImage image;
  if (path.empty() || !reader.read(&image) || image.isNull()) return false;
  Bitmap bitmap;
  bitmap.width = image.width();
  bitmap.height = image.height();
  bitmap.bitsPerPixel = image.depth();
  if (bitmap.bitsPerPixel <= 8) {
    for (QRgb entry : image.colorTable()) bitmap.palette.push_back(Rgb(qRed(entry), qGreen(entry), qBlue(entry)));
  } else {
    bitmap.palette = HalftonePalette();
  }
  const QImage rgb = ConvertOnThisThread(image, QImage::Format_RGB32);
  if (rgb.isNull()) return false;
  bitmap.pixels.reserve(static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height));
  for (int y = 0; y < rgb.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < rgb.width(); ++x) bitmap.pixels.push_back(Rgb(qRed(row[x]), qGreen(row[x]), qBlue(row[x])));
  }
  out = std::move(bitmap);
  return true;
}

}  // namespace platform
