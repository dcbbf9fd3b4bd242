/*
 * Draws small shapes and texts through the context onto images and PDF files, then reads back
 * pixels or the file's first bytes. Where drawn output is checked, the context lives in an inner
 * block, because its destructor ends the painting that the checks depend on. Shapes are checked at
 * exact pixels, text only by bounds.
 */
#include "platform/gdi/painter_context.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include "platform/gdi/pdf_page.h"

namespace platform {
namespace {

constexpr Color kWhite = Rgb(255, 255, 255);
constexpr Color kRed = Rgb(255, 0, 0);

QImage BlackImage(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

// Compares channel by channel, which leaves the image's alpha out of it.
bool IsColor(const QImage& image, int x, int y, Color c) {
  const QRgb p = image.pixel(x, y);
  return qRed(p) == RedOf(c) && qGreen(p) == GreenOf(c) && qBlue(p) == BlueOf(c);
}

TEST(PainterContextTest, LinesLeaveOutTheirEndPointAndFillsCoverTheirRectangle) {
  QImage image = BlackImage(20, 20);
  {
    PainterContext dc(image);
    dc.SetPen({PS_SOLID, 1, kWhite});
    // The context moves the end back one unit, from 10 to 9, before it draws.
    dc.Line({2, 5}, {10, 5});
    // Right and bottom are exclusive: columns 12 to 14 and rows 12 to 13 are filled.
    dc.FillSolidRect({12, 12, 15, 14}, kRed);
  }
  EXPECT_TRUE(IsColor(image, 2, 5, kWhite));
  EXPECT_TRUE(IsColor(image, 9, 5, kWhite));
  EXPECT_FALSE(IsColor(image, 10, 5, kWhite));
  EXPECT_TRUE(IsColor(image, 12, 12, kRed));
  EXPECT_TRUE(IsColor(image, 14, 13, kRed));
  EXPECT_FALSE(IsColor(image, 15, 13, kRed));
  EXPECT_FALSE(IsColor(image, 14, 14, kRed));
}

TEST(PainterContextTest, SavedStateAndClipComeBackOnRestore) {
  QImage image = BlackImage(20, 20);
  {
    PainterContext dc(image);
    dc.Save();
    dc.IntersectClip({0, 0, 5, 5});
    dc.SetTextColor(kRed);
    dc.FillSolidRect({0, 0, 20, 20}, kWhite);
    dc.Restore();
    // Lies outside the 5 x 5 clip, so it shows only if Restore has lifted that clip.
    dc.FillSolidRect({10, 10, 11, 11}, kRed);
  }
  EXPECT_TRUE(IsColor(image, 4, 4, kWhite));
  EXPECT_FALSE(IsColor(image, 5, 5, kWhite));
  EXPECT_TRUE(IsColor(image, 10, 10, kRed));
}

TEST(PainterContextTest, TransformTurnsDrawingAndPixelsLandOnTheirDevicePixel) {
  QImage image = BlackImage(20, 20);
  {
    PainterContext dc(image);
    dc.SetTransform({0, -1, 1, 0, 0, 19});  // a quarter turn: (x, y) -> (y, 19 - x)
    // SetPixel maps the point first and then fills one pixel with the transform reset: (2, 3) goes
    // to (3, 19 - 2) = (3, 17).
    dc.SetPixel({2, 3}, kRed);
  }
  EXPECT_TRUE(IsColor(image, 3, 17, kRed));
}

TEST(PainterContextTest, TenUnitsPerPixelScaleDrawingAndSizes) {
  QImage image = BlackImage(20, 20);
  {
    PainterContext dc(image, 10);
    EXPECT_EQ(dc.DeviceToLogical({4, 4}), (Size{40, 40}));
    // The sign is dropped and halves round away from zero: 40 / 10 is 4, and 45 / 10 = 4.5 becomes
    // 5.
    EXPECT_EQ(dc.LogicalToOutput({-40, 45}), (Size{4, 5}));
    // At ten units a pixel this covers device pixels 5 to 9 both ways.
    dc.FillSolidRect({50, 50, 100, 100}, kRed);
    const Size text = dc.TextExtent(L"Sample");
    EXPECT_GT(text.cy, 100);  // a 10 point font is more than ten pixels high
  }
  EXPECT_TRUE(IsColor(image, 5, 5, kRed));
  EXPECT_TRUE(IsColor(image, 9, 9, kRed));
  EXPECT_FALSE(IsColor(image, 10, 10, kRed));
}

// A recording played onto a page: its pixels are scaled onto the page's.
TEST(PainterContextTest, OutputPixelsFollowThePaintersScale) {
  QImage image = BlackImage(20, 20);
  QPainter painter(&image);
  painter.scale(3, 2);
  // Takes the painter's scale as its base here, so the scale must be set before: 40 units are 4
  // pixels, times 3 and 2 give 12 and 8. Declared after the painter, the context goes first and
  // can still restore it.
  PainterContext dc(painter, 10);
  EXPECT_EQ(dc.LogicalToOutput({40, 40}), (Size{12, 8}));
}

TEST(PainterContextTest, TextIsWrittenInTheTextColourFromItsReferencePoint) {
  QImage image = BlackImage(120, 40);
  Size extent;
  {
    PainterContext dc(image);
    Font font;
    // Tenths of a point, so this is a 12 point font.
    font.height = 120;
    dc.SetFont(font);
    dc.SetTextColor(kWhite);
    // With TA_RIGHT the text starts its own width to the left of the point and ends at x = 100.
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    extent = dc.TextExtent(L"HHHH");
    dc.TextOut({100, 5}, L"HHHH");
  }
  EXPECT_GT(extent.cx, 20);
  int lit = 0, litRightOfPoint = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x)
      if (qGray(image.pixel(x, y)) > 128) (x >= 101 ? litRightOfPoint : lit)++;
  EXPECT_GT(lit, 20);
  EXPECT_EQ(litRightOfPoint, 0);
}

TEST(PainterContextTest, PdfPageWritesAPdfFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath("page.pdf");
  {
    PdfPage page(path, {200, 100});
    page.Context().SetPen({PS_SOLID, 10, kRed});
    // In tenths of a pixel: from the page's corner to pixel (199, 99), just inside its 200 x 100.
    page.Context().Line({0, 0}, {1990, 990});
    page.Context().TextOut({100, 100}, L"printed");
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST(PainterContextTest, APrinterIsOneMorePaintDevice) {
  QTemporaryDir folder;
  const QString path = folder.filePath("printed.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // Declared after the printer, so that its painting ends while the printer still exists.
    PainterContext dc(printer, 10);
    dc.SetPen({PS_SOLID, 10, kRed});
    dc.Line({100, 100}, {5000, 3000});
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

}  // namespace
}  // namespace platform
