/*
 * Builds the complete bytes of the chosen format in memory, then hands them to the replacing
 * writer. A metafile supplies its bytes directly, while a bitmap or PNG needs the recording
 * rendered and its colours gathered into a table first. A failure before the writing leaves the
 * path untouched and the reported error at 0.
 */
#include "platform/gdi/picture_file.h"

#include <cerrno>

#include "platform/draw/bmp_writer.h"
#include "platform/draw/color_table.h"
#include "platform/draw/png_writer.h"
#include "platform/files/file_io.h"
#include "platform/files/replace_file.h"
#include "platform/gdi/metafile_player.h"

namespace platform {

bool SavePictureFile(const MetafileWriter& picture, const std::string& path, int format, int* pError,
                     bool* pTemporaryRefused) {
  if (pError) *pError = 0;
  if (picture.IsEmpty() || format < kPictureEmf || format > kPicturePng) return false;
  std::string bytes;
  if (format == kPictureEmf) {
    bytes = picture.EmfBytes();
  } else {
    const QImage image = RenderMetafile(picture);
    if (image.isNull()) return false;
    // Qt pads rows to four bytes: 41 pixels of three bytes take 124, not 123.
    const int stride = static_cast<int>(image.bytesPerLine());
    const IndexedPicture indexed = BuildColorTable(image.width(), image.height(), image.constBits(), stride);
    // A picture of more colours than a table holds keeps them all.
    if (format == kPictureBmp)
      bytes = indexed.complete ? EncodeBmp(indexed)
                               : EncodeTrueColorBmp(image.width(), image.height(), image.constBits(), stride);
    else if ((indexed.complete ? EncodePng(indexed, bytes)
                               : EncodeTrueColorPng(image.width(), image.height(), image.constBits(), stride, bytes)) != 0)
      return false;
  }
  SReplaceFailure failure;
  if (ReplaceFileWith(path, [&bytes](int fd) { return WriteAll(fd, bytes); }, static_cast<int64_t>(bytes.size()),
                      &failure))
    return true;
  // Read straight after the failed write, before another call can change errno.
  if (pError) *pError = errno;
  if (pTemporaryRefused) *pTemporaryRefused = failure.bTemporaryRefused;
  return false;
}

}  // namespace platform
