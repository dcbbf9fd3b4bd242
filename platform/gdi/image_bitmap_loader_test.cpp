/*
 * Runs the picture loader against real files in temporary folders and compares the size, depth,
 * palette and pixels it returns. Small pictures are built in memory, written out, loaded back and
 * then removed. The cases cover direct colour, indexed colour, failed loads that must leave an
 * empty bitmap, and two names that differ only in bytes a lossy decoding would merge.
 */
#include "platform/gdi/image_bitmap_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QString>
#include <filesystem>
#include <fstream>

#include "platform/files/system_path.h"

namespace platform {
namespace {

// A picture file in /tmp, removed at the end.
class TempPicture {
 public:
  // The process id keeps parallel runs apart, and the counter keeps pictures within one run apart.
  TempPicture(const QImage& image, const char* format) {
    static int counter = 0;
    m_path = QStringLiteral("/tmp/zeq_bitmap_%1_%2.%3").arg(getpid()).arg(++counter).arg(QString::fromLatin1(format).toLower());
    EXPECT_TRUE(image.save(m_path, format));
  }
  ~TempPicture() { QFile::remove(m_path); }
  std::wstring Path() const { return m_path.toStdWString(); }

 private:
  QString m_path;
};

TEST(ImageBitmapLoaderTest, LoadsAPngWithItsPixelsAndAHalftonePalette) {
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(0, 0, 255));
  image.setPixelColor(0, 0, QColor(255, 0, 0));
  // Pixels are stored row by row from the top, so column 2 of row 1 in a picture 3 wide lands at
  // index 1 * 3 + 2 = 5.
  image.setPixelColor(2, 1, QColor(10, 200, 30));
  const TempPicture file(image, "PNG");
  Bitmap bitmap;
  ASSERT_TRUE(ImageBitmapLoader().LoadBitmapFile(file.Path(), bitmap));
  EXPECT_EQ(bitmap.width, 3);
  EXPECT_EQ(bitmap.height, 2);
  EXPECT_GT(bitmap.bitsPerPixel, 8);
  ASSERT_EQ(bitmap.pixels.size(), 6u);
  EXPECT_EQ(bitmap.pixels[0], Rgb(255, 0, 0));
  EXPECT_EQ(bitmap.pixels[1], Rgb(0, 0, 255));
  EXPECT_EQ(bitmap.pixels[5], Rgb(10, 200, 30));
  EXPECT_EQ(bitmap.palette, HalftonePalette());
  EXPECT_EQ(bitmap.palette.size(), 256u);
}

TEST(ImageBitmapLoaderTest, AnIndexedBmpBringsItsColourTable) {
  QImage image(2, 2, QImage::Format_Indexed8);
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 0)});
  // Fills with a colour table index, not a colour: every pixel is yellow until the last one is set
  // to index 0.
  image.fill(1);
  image.setPixel(1, 1, 0);
  const TempPicture file(image, "BMP");
  Bitmap bitmap;
  ASSERT_TRUE(ImageBitmapLoader().LoadBitmapFile(file.Path(), bitmap));
  EXPECT_LE(bitmap.bitsPerPixel, 8);
  // Stops before the entries are indexed, and accepts a table longer than the two colours set.
  ASSERT_GE(bitmap.palette.size(), 2u);
  EXPECT_EQ(bitmap.palette[0], Rgb(0, 0, 0));
  EXPECT_EQ(bitmap.palette[1], Rgb(255, 255, 0));
  EXPECT_EQ(bitmap.pixels[0], Rgb(255, 255, 0));
  EXPECT_EQ(bitmap.pixels[3], Rgb(0, 0, 0));
}

TEST(ImageBitmapLoaderTest, MissingOrBrokenFilesLoadNothing) {
  Bitmap bitmap;
  // A leftover width shows that a failed load clears the bitmap instead of leaving the old
  // contents.
  bitmap.width = 7;
  const ImageBitmapLoader loader;
  EXPECT_FALSE(loader.LoadBitmapFile(L"/tmp/zeq_no_such_picture.png", bitmap));
  EXPECT_EQ(bitmap.width, 0);
  EXPECT_TRUE(bitmap.pixels.empty() && bitmap.palette.empty());
  // An empty path has an empty native form, which the loader turns down before opening anything.
  EXPECT_FALSE(loader.LoadBitmapFile(L"", bitmap));
  const QString broken = QStringLiteral("/tmp/zeq_broken_%1.png").arg(getpid());
  {
    // The inner block closes the file, so its bytes are on disk before the loader reads them.
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\x89PNG not really");
  }
  EXPECT_FALSE(loader.LoadBitmapFile(broken.toStdWString(), bitmap));
  QFile::remove(broken);
}

// A picture whose name is not UTF-8 is read from its own file, never from
// the twin whose name holds U+FFFD, which Qt would make of the name.
TEST(ImageBitmapLoaderTest, APictureNamedWithBytesThatAreNotUtf8IsItsOwn) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zeq_bitmap_names_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const auto write = [&](const std::string& name, const QColor& colour) {
    QImage image(1, 1, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The PNG is encoded in memory because saving by name would pass the name through Qt; the
    // stream below takes its bytes unchanged.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    std::ofstream(folder / name, std::ios::binary).write(bytes.constData(), bytes.size());
  };
  write("caf\xE9.png", QColor(255, 0, 0));
  write("caf\xEF\xBF\xBD.png", QColor(0, 255, 0));
  Bitmap bitmap;
  // Byte E9 becomes U+DCE9 in the path and E9 again when the loader opens it, so red proves that
  // the right file was read and green would mean its twin.
  ASSERT_TRUE(ImageBitmapLoader().LoadBitmapFile(PathFromSystem((folder / "caf\xE9.png").string()), bitmap));
  EXPECT_EQ(bitmap.pixels.front(), Rgb(255, 0, 0));
  ASSERT_TRUE(ImageBitmapLoader().LoadBitmapFile(PathFromSystem((folder / "caf\xEF\xBF\xBD.png").string()), bitmap));
  EXPECT_EQ(bitmap.pixels.front(), Rgb(0, 255, 0));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform
