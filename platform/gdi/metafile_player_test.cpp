#include "platform/gdi/metafile_player.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "platform/gdi/painter_context.h"

namespace platform {
namespace {

// Background, a clipped diagonal, a text and a stretched two-colour image:
// logical units are tenths of a pixel.
void DrawScene(DrawingContext& dc) {
  dc.FillSolidRect({0, 0, 400, 300}, Rgb(0, 0, 128));
  SavedContext saved(dc);
  dc.IntersectClip({0, 0, 300, 300});
  dc.SetPen({PS_SOLID, 0, Rgb(255, 255, 0)});
  const Point diagonal[] = {{0, 0}, {390, 290}};
  dc.Polyline(diagonal);
  dc.SetTextColor(Rgb(255, 255, 255));
  Font font;
  font.height = 90;
  dc.SetFont(font);
  dc.TextOut({20, 150}, L"Zeq");
  const uint8_t bits[] = {0, 1, 1, 0};
  const Color colors[] = {Rgb(255, 0, 0), Rgb(0, 255, 0)};
  dc.DrawImage({bits, 2, 2, 2, colors}, {0, 0, 2, 2}, {200, 200, 300, 300});
}

TEST(MetafilePlayerTest, RendersTheRecordingAsDrawingStraightIntoTheImageWould) {
  MetafileWriter picture({40, 30}, ScreenTextMeasure());
  DrawScene(picture);
  const QImage played = RenderMetafile(picture);
  ASSERT_EQ(played.format(), QImage::Format_BGR888);
  ASSERT_EQ(played.size(), QSize(40, 30));

  QImage direct(40, 30, QImage::Format_RGB32);
  direct.fill(Qt::black);
  {
    PainterContext dc(direct, MetafileWriter::kUnitsPerPixel);
    DrawScene(dc);
  }
  EXPECT_EQ(played, direct.convertToFormat(QImage::Format_BGR888));
  // The image's cells, five pixels each: red, green / green, red.
  EXPECT_EQ(played.pixelColor(26, 21), QColor(0, 255, 0));
  EXPECT_EQ(played.pixelColor(21, 26), QColor(0, 255, 0));
  EXPECT_EQ(played.pixelColor(27, 28), QColor(255, 0, 0));
  EXPECT_TRUE(RenderMetafile(MetafileWriter({0, 30}, ScreenTextMeasure())).isNull());
}

TEST(MetafilePlayerTest, PlaysStretchedIntoATargetAndLeavesThePainterAsItWas) {
  MetafileWriter picture({40, 30}, ScreenTextMeasure());
  DrawScene(picture);
  QImage page(200, 100, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  painter.translate(10, 0);
  const QTransform before = painter.worldTransform();
  PlayMetafile(picture, painter, QRectF(10, 10, 80, 60));  // twice the size, at 20, 10 on the page
  EXPECT_EQ(painter.worldTransform(), before);
  EXPECT_FALSE(painter.hasClipping());
  painter.end();
  EXPECT_EQ(page.pixelColor(19, 10), QColor(Qt::white));
  EXPECT_EQ(page.pixelColor(100, 70), QColor(Qt::white));
  // Picture pixel x, y lands at 20 + 2x, 10 + 2y.
  EXPECT_EQ(page.pixelColor(90, 20), QColor(0, 0, 128));
  EXPECT_EQ(page.pixelColor(74, 66), QColor(255, 0, 0));
  EXPECT_EQ(page.pixelColor(72, 52), QColor(0, 255, 0));
}

// The bounds of the pixels that are not black.
QRect InkBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(0, 0, 0)) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

// The picture played onto a page of 2 x 1.5 inches at the resolution given,
// filling its left half.
QImage PlayOnPage(const MetafileWriter& picture, int dpi) {
  QImage page(2 * dpi, 3 * dpi / 2, QImage::Format_RGB32);
  page.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
  page.setDotsPerMeterY(page.dotsPerMeterX());
  page.fill(Qt::black);
  QPainter painter(&page);
  PlayMetafile(picture, painter, QRectF(0, 0, dpi, 3 * dpi / 4.0));
  return page;
}

TEST(MetafilePlayerTest, TextKeepsItsSizeAgainstThePageAtAPrintersResolution) {
  MetafileWriter picture({80, 60}, ScreenTextMeasure());  // 1.2 page pixels a pixel at 96 dpi
  picture.SetTextColor(Rgb(255, 255, 255));
  Font font;
  font.height = 120;
  picture.SetFont(font);
  picture.TextOut({50, 50}, L"Zeq 42");
  const QRectF screen = InkBounds(PlayOnPage(picture, 96));
  const QRectF printer = InkBounds(PlayOnPage(picture, 1200));
  ASSERT_FALSE(screen.isEmpty());
  ASSERT_FALSE(printer.isEmpty());
  // Measured in pages: the finer pixels only sharpen the same text.
  constexpr double kRatio = 1200.0 / 96;
  EXPECT_NEAR(printer.width() / kRatio, screen.width(), 2.0);
  EXPECT_NEAR(printer.height() / kRatio, screen.height(), 2.0);
  EXPECT_NEAR(printer.left() / kRatio, screen.left(), 1.5);
  // What is drawn is as wide as the recording measured it.
  const double measured = picture.TextExtent(L"Zeq 42").cx / 10.0 * 1.2;
  EXPECT_NEAR(screen.width(), measured, measured * 0.15);
}

// Lines of the thinnest width are a pixel wide in the picture, as on the
// screen: a solid one shows in its full colour, and a dotted one stays
// dotted however the picture is played.
TEST(MetafilePlayerTest, ThinLinesShowAsOnTheScreenInThePictureAndOnAPage) {
  MetafileWriter picture({100, 10}, ScreenTextMeasure());
  picture.SetPen({PS_SOLID, 1, Rgb(255, 255, 0)});
  picture.Line({0, 85}, {1000, 85});
  EXPECT_EQ(RenderMetafile(picture).pixelColor(50, 8), QColor(255, 255, 0));
  picture.SetPen({PS_DOT, 1, Rgb(255, 255, 255)});
  picture.Line({0, 50}, {1000, 50});
  const auto litShare = [](const QImage& image, int y, int from, int to) {
    int lit = 0;
    for (int x = from; x < to; ++x) lit += image.pixel(x, y) != qRgb(0, 0, 0);
    return double(lit) / (to - from);
  };
  const QImage played = RenderMetafile(picture).convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(played.isNull());
  const double shown = std::max(litShare(played, 5, 10, 90), litShare(played, 4, 10, 90));
  EXPECT_GT(shown, 0.2);
  EXPECT_LT(shown, 0.7);
  // At 600 dpi a recording pixel is six page pixels: the dots are that long.
  const QImage page = PlayOnPage(picture, 600);
  double onPage = 0;
  for (int y = 0; y < page.height() / 3; ++y) onPage = std::max(onPage, litShare(page, y, 60, 540));
  EXPECT_GT(onPage, 0.2);
  EXPECT_LT(onPage, 0.7);
}

// On a page of ten pixels a picture's pixel, a pen of a pixel or less (in
// tenths of a pixel: 0, 1 or 10) draws one page pixel, so that lines a
// picture's pixel apart stay apart; a wider pen grows with the picture.
TEST(MetafilePlayerTest, PensOfAPixelOrLessAreOnePixelOfTheDeviceTheyDrawOn) {
  struct Case {
    int width;
    int pagePixels;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{10, 1}, Case{30, 30}}) {
    MetafileWriter picture({20, 10}, ScreenTextMeasure());
    picture.SetPen({PS_SOLID, c.width, Rgb(255, 255, 255)});
    picture.Line({0, 50}, {200, 50});
    QImage page(200, 100, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter painter(&page);
    PlayMetafile(picture, painter, QRectF(0, 0, 200, 100));
    painter.end();
    int lit = 0;
    for (int y = 0; y < page.height(); ++y) lit += page.pixel(100, y) != qRgb(0, 0, 0);
    EXPECT_EQ(lit, c.pagePixels) << c.width;
  }
}

}  // namespace
}  // namespace platform
