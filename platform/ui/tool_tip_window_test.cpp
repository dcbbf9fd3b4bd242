/*
 * Checks the tip's box arithmetic with stand-alone measuring functions, then a real window with
 * real fonts. The measuring functions return chosen extents and record every start rectangle they
 * are given, so both the number of measurements and their input can be compared exactly. Where
 * real fonts are used, the expected sizes come from Qt's own metrics or are only compared with
 * each other, so they do not depend on the fonts installed.
 */
#include "platform/ui/tool_tip_window.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using platform::Size;

TEST(ToolTipWindowTest, OneLineTextTakesItsSizeAndTheMargins) {
  platform::ToolTipWindow tip(nullptr, platform::Font{-14, L"DejaVu Sans"});
  tip.SetText(L"0.25 s / 0.50");
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  const QRect text = QFontMetrics(font).boundingRect(QRect(), 0, QStringLiteral("0.25 s / 0.50"));
  const Size size = tip.CalcSize();
  // The default margins are 2 and 1 and count on both sides, which adds 4 to the width and 2 to
  // the height.
  EXPECT_EQ(size.cx, text.width() + 4);
  EXPECT_EQ(size.cy, text.height() + 2);
  tip.SetMargins(2, 0);
  EXPECT_EQ(tip.CalcSize().cy, text.height());
}

// The box around a measured text: 60 x 14 pixels on one line give 64 x 16;
// with word wrap and shape, 1200 x 16 pixels are measured again at a width
// of trunc(sqrt(1200 * 16) / 0.75 + 0.5) = 185.
TEST(ToolTipWindowTest, TheBoxIsTheMeasuredTextAndItsMargins) {
  std::vector<QRect> starts;
  const platform::TipTextMeasure oneLine = [&](const QRect& start, int) {
    starts.push_back(start);
    return QRect(start.topLeft(), QSize(60, 14));
  };
  const Size plain = platform::TipWindowSize(oneLine, false, false, 2, 1, std::nullopt, QSize(768, 576));
  EXPECT_EQ(plain.cx, 64);
  EXPECT_EQ(plain.cy, 16);
  ASSERT_EQ(starts.size(), 1u);
  // The unwrapped text is measured once, from an empty rectangle; the wrap area passed in plays no
  // part.
  EXPECT_EQ(starts[0].size(), QSize(0, 0));

  starts.clear();
  const platform::TipTextMeasure wrapping = [&](const QRect& start, int flags) {
    starts.push_back(start);
    EXPECT_EQ(flags, Qt::TextWordWrap);
    // Acts as a 1200-pixel line, 16 high, that can break at any pixel, with the line count rounded
    // up. At a width of 185 that is 1384 / 185 = 7 lines, 112 high.
    const int width = std::min(1200, start.width());
    return QRect(start.topLeft(), QSize(width, 16 * ((1200 + width - 1) / width)));
  };
  const Size box = platform::TipWindowSize(wrapping, true, true, 2, 1, std::nullopt, QSize(1600, 900));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].size(), QSize(1600, 900));  // the whole wrap area first
  // 4:3 of the same area: trunc(0.75 * sqrt(19200) + 0.5) = 104 high.
  EXPECT_EQ(starts[1], QRect(0, 0, 185, 104));
  EXPECT_EQ(box.cx, 185 + 4);
  EXPECT_EQ(box.cy, 16 * 7 + 2);  // 1200 / 185 pixels: 7 lines

  // Given bounds, the text is laid out in them and the reshaped box keeps
  // their corner; without word wrap only their corner counts.
  starts.clear();
  // Left, top, right and bottom: 600 x 400 at (10, 20). At 600 wide the text takes 2 lines, 600 x
  // 32, the same area as 1200 x 16, so the reshaped box is 185 x 104 again.
  const platform::Rect bounds{10, 20, 610, 420};
  const Size bounded = platform::TipWindowSize(wrapping, true, true, 2, 0, bounds, QSize(1600, 900));
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0], QRect(10, 20, 600, 400));
  EXPECT_EQ(starts[1], QRect(10, 20, 185, 104));
  EXPECT_EQ(bounded.cx, 185 + 4);
  EXPECT_EQ(bounded.cy, 16 * 7);
  // The recorded rectangles must be emptied before each case, or the count below would include
  // earlier ones.
  starts.clear();
  EXPECT_EQ(platform::TipWindowSize(oneLine, false, false, 2, 1, bounds, QSize(1600, 900)).cx, 64);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], QRect(10, 20, 0, 0));
}

TEST(ToolTipWindowTest, LineBreaksAndShapeMakeALongTextABox) {
  platform::ToolTipWindow tip(nullptr);
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += L"segment ";
  tip.SetText(text);
  const Size oneLine = tip.CalcSize();
  tip.SetWordWrap(true, true);
  const Size box = tip.CalcSize();
  // Takes the default margins off the one-line box, so that the side comes from the text's area
  // alone.
  const double side = std::sqrt(static_cast<double>(oneLine.cx - 4) * (oneLine.cy - 2));
  // An upper limit, not an equality: lines break between words and may end short of the width.
  EXPECT_LE(box.cx - 4, static_cast<int>(side / 0.75 + 0.5));
  EXPECT_GT(box.cy, 3 * oneLine.cy);
  tip.SetWordWrap(false, false);
  tip.SetText(L"two");
  const int oneHeight = tip.CalcSize().cy;
  tip.SetText(L"two\nlines");
  // A newline breaks the line even without word wrap. One and a half heights is a loose limit that
  // leaves room for the font's line spacing.
  EXPECT_GT(tip.CalcSize().cy, oneHeight + oneHeight / 2);
}

TEST(ToolTipWindowTest, ShowsBesideThePointWithoutTakingTheFocusAndHides) {
  platform::ToolTipWindow tip(nullptr);
  tip.SetText(L"1.00 / 2.00 on wave");
  EXPECT_FALSE(tip.isVisible());
  tip.ShowNear(QPoint(100, 50));
  EXPECT_TRUE(tip.isVisible());
  // The point (100, 50) plus the offset of 20 both ways.
  EXPECT_EQ(tip.geometry().topLeft(), QPoint(120, 70));
  EXPECT_EQ(tip.size(), QSize(tip.CalcSize().cx, tip.CalcSize().cy));
  EXPECT_TRUE(tip.testAttribute(Qt::WA_ShowWithoutActivating));
  // Rendering into an image reads the painted pixels without grabbing the screen.
  QImage picture(tip.size(), QImage::Format_RGB32);
  tip.render(&picture);
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));  // the frame
  tip.hide();
  EXPECT_FALSE(tip.isVisible());
}

}  // namespace
