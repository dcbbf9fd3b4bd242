#include "platform/gdi/image_bitmap_loader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QFile>
#include <QImage>
#include <QImageReader>

#include "platform/files/file_calls.h"
#include "platform/files/system_path.h"
#include "platform/gdi/image_on_this_thread.h"

namespace platform {

namespace {

// Qt would take the name to its own encoding, which cannot carry a byte
// that is not UTF-8: the file is opened here, and Qt reads the descriptor.
// Not waiting on a FIFO, which is no picture.
bool ReadImageFile(const std::wstring& path, QImage& image) {
  const std::string native = NativeFormOf(path);
  if (native.empty()) return false;
  const int fd = FileCalls().Open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) return false;
  struct stat status {};
  QFile file;
  if (FileCalls().Stat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    FileCalls().Close(fd);
    return false;
  }
  QImageReader reader(&file);
  return reader.read(&image) && !image.isNull();
}

}  // namespace

bool ImageBitmapLoader::LoadBitmapFile(const std::wstring& path, Bitmap& out) const {
  out = Bitmap{};
  QImage image;
  if (!ReadImageFile(path, image)) return false;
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
