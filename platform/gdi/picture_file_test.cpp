/*
 * Saves drawn pictures as EMF, BMP and PNG into a temporary folder, then reads the files back to
 * check their leading bytes, size and single pixels. Pixels are picked at edges and corners, where
 * a flipped or shifted image would differ. Saves that cannot succeed must return false and leave
 * the folder empty.
 */
#include "platform/gdi/picture_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/gdi/metafile_player.h"

namespace platform {
namespace {

// Red above, blue below, a white line between: tells the row order apart.
MetafileWriter TwoBands(Size size) {
  MetafileWriter picture(size, ScreenTextMeasure());
  const Rect all = picture.Bounds();
  picture.FillSolidRect({0, 0, all.right, all.bottom / 2}, Rgb(255, 0, 0));
  picture.FillSolidRect({0, all.bottom / 2, all.right, all.bottom}, Rgb(0, 0, 255));
  // Width 0 gives a pen one pixel wide. The line comes after both fills, as the blue band would
  // otherwise cover it.
  picture.SetPen({PS_SOLID, 0, Rgb(255, 255, 255)});
  picture.Line({0, all.bottom / 2}, {all.right, all.bottom / 2});
  return picture;
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, so the check of its first bytes fails.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(PictureFileTest, WritesEachFormatOfThePicture) {
  QTemporaryDir folder;
  // With an odd width, a BMP row of 8 or 24 bits a pixel (301 or 903 bytes) needs padding to a
  // multiple of four.
  const MetafileWriter picture = TwoBands({301, 40});
  struct Case {
    int format;
    const char* name;
    QByteArray magic;
  };
  // The EMF bytes need their length given, since a plain string would end at the first zero.
  for (const Case& c : {Case{kPictureEmf, "p.emf", QByteArray("\x01\0\0\0", 4)}, Case{kPictureBmp, "p.bmp", "BM"},
                        Case{kPicturePng, "p.png", "\x89PNG"}}) {
    const QString path = folder.filePath(c.name);
    ASSERT_TRUE(SavePictureFile(picture, path.toStdString(), c.format)) << c.name;
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith(c.magic)) << c.name;
    if (c.format == kPictureEmf) {
      EXPECT_EQ(bytes.mid(40, 4), QByteArray(" EMF")) << c.name;
      continue;
    }
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(301, 40)) << c.name;
    EXPECT_EQ(image.pixelColor(300, 0), QColor(255, 0, 0)) << c.name;
    EXPECT_EQ(image.pixelColor(0, 20), QColor(255, 255, 255)) << c.name;
    EXPECT_EQ(image.pixelColor(300, 39), QColor(0, 0, 255)) << c.name;
  }
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 3);  // no temporary files left
}

// Three hundred greys met first (as anti-aliased text gives them), then a
// green line: each file shows the green as it was drawn.
TEST(PictureFileTest, APictureOfMoreColoursThanATableKeepsThemAll) {
  QTemporaryDir folder;
  MetafileWriter picture({300, 20}, ScreenTextMeasure());
  constexpr int k = MetafileWriter::kUnitsPerPixel;
  for (int x = 0; x < 300; ++x) {
    // Levels repeat over 300 columns, but odd columns get one more blue, so all 300 colours
    // differ, more than a table of 256 holds. Column 1 has level 255 / 299 = 0 and becomes (0, 0,
    // 1); column 299 has level 255, and its blue wraps from 256 to 0.
    const int level = x * 255 / 299;
    picture.FillSolidRect({x * k, 0, (x + 1) * k, 10 * k}, Rgb(level, level, (level + x % 2) % 256));
  }
  picture.FillSolidRect({0, 10 * k, 300 * k, 20 * k}, Rgb(0, 200, 0));
  for (const char* name : {"many.png", "many.bmp"}) {
    const QString path = folder.filePath(name);
    ASSERT_TRUE(SavePictureFile(picture, path.toStdString(), QString(name).endsWith("png") ? kPicturePng : kPictureBmp));
    const QImage image(path);
    ASSERT_EQ(image.size(), QSize(300, 20)) << name;
    EXPECT_EQ(image.pixelColor(150, 15), QColor(0, 200, 0)) << name;
    EXPECT_EQ(image.pixelColor(299, 5), QColor(255, 255, 0)) << name;
    EXPECT_EQ(image.pixelColor(1, 5), QColor(0, 0, 1)) << name;
  }
}

TEST(PictureFileTest, FailsWithoutLeavingAFile) {
  QTemporaryDir folder;
  const MetafileWriter picture = TwoBands({20, 10});
  // A height of zero is enough to make the picture empty.
  const MetafileWriter empty({20, 0}, ScreenTextMeasure());
  struct Case {
    const char* name;
    const MetafileWriter& picture;
    QString path;
    int format;
  };
  // Each case has one thing wrong and the rest valid, so a failure has a single cause.
  const Case cases[] = {
      {"empty picture", empty, folder.filePath("e.png"), kPicturePng},
      {"unknown format", picture, folder.filePath("u.png"), 3},
      {"no such folder", picture, folder.filePath("missing/m.png"), kPicturePng},
      {"a folder", picture, folder.path(), kPictureBmp},
  };
  for (const Case& c : cases) EXPECT_FALSE(SavePictureFile(c.picture, c.path.toStdString(), c.format)) << c.name;
  // Folders are listed too, so a "missing" folder created on the way would show.
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

}  // namespace
}  // namespace platform
