/*
 * Writes text and a picture through the clipboard functions and reads them back, the text with
 * ReadClipboardText and the picture straight from Qt's clipboard.
 */
#include "platform/ui/clipboard.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/gdi/metafile_player.h"

namespace {

TEST(Clipboard, UnicodeTextGoesInAndOut) {
  const std::wstring text = L"a;1\r\nÄpfel €;2\r\n";
  ASSERT_TRUE(platform::WriteClipboardText(text));
  std::wstring read;
  ASSERT_TRUE(platform::ReadClipboardText(read, true));
  EXPECT_EQ(read, text);
  EXPECT_FALSE(platform::ReadClipboardText(read, false));  // emptied by the read
}

}  // namespace

namespace {

TEST(Clipboard, APictureGoesOnAsAnImageOfItsClientSize) {
  platform::MetafileWriter picture({30, 20}, platform::ScreenTextMeasure());
  picture.FillSolidRect(picture.Bounds(), platform::Rgb(0, 128, 255));
  ASSERT_TRUE(platform::WriteClipboardPicture(picture));
  const QImage image = QGuiApplication::clipboard()->image();
  ASSERT_EQ(image.size(), QSize(30, 20));
  // The last pixel of a 30 x 20 image: the fill reached the far corner.
  EXPECT_EQ(image.pixelColor(29, 19), QColor(0, 128, 255));
  // A picture of no size has no image to give, so the write returns false.
  EXPECT_FALSE(platform::WriteClipboardPicture(platform::MetafileWriter({0, 0}, platform::ScreenTextMeasure())));
}

}  // namespace
