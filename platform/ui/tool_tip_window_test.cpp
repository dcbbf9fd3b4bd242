#include "platform/ui/tool_tip_window.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <cmath>

namespace {

using platform::Size;

TEST(ToolTipWindowTest, OneLineTextTakesItsSizeAndTheMargins) {
  platform::ToolTipWindow tip(nullptr, platform::Font{-14, L"DejaVu Sans"});
  tip.SetText(L"0.25 s / 0.50");
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  const QRect text = QFontMetrics(font).boundingRect(QRect(), 0, QStringLiteral("0.25 s / 0.50"));
  const Size size = tip.CalcSize();
  EXPECT_EQ(size.cx, text.width() + 4);
  EXPECT_EQ(size.cy, text.height() + 2);
  tip.SetMargins(2, 0);
  EXPECT_EQ(tip.CalcSize().cy, text.height());
}

TEST(ToolTipWindowTest, LineBreaksAndShapeMakeALongTextABox) {
  platform::ToolTipWindow tip(nullptr);
  std::wstring text;
  for (int i = 0; i < 40; ++i) text += L"segment ";
  tip.SetText(text);
  const Size oneLine = tip.CalcSize();
  tip.SetWordWrap(true, true);
  const Size box = tip.CalcSize();
  const double side = std::sqrt(static_cast<double>(oneLine.cx - 4) * (oneLine.cy - 2));
  EXPECT_LE(box.cx - 4, static_cast<int>(side / 0.75 + 0.5));
  EXPECT_GT(box.cy, 3 * oneLine.cy);
  tip.SetWordWrap(false, false);
  tip.SetText(L"two");
  const int oneHeight = tip.CalcSize().cy;
  tip.SetText(L"two\nlines");
  EXPECT_GT(tip.CalcSize().cy, oneHeight + oneHeight / 2);
}

TEST(ToolTipWindowTest, ShowsBesideThePointWithoutTakingTheFocusAndHides) {
  platform::ToolTipWindow tip(nullptr);
  tip.SetText(L"1.00 / 2.00 on wave");
  EXPECT_FALSE(tip.isVisible());
  tip.ShowNear(QPoint(100, 50));
  EXPECT_TRUE(tip.isVisible());
  EXPECT_EQ(tip.geometry().topLeft(), QPoint(120, 70));
  EXPECT_EQ(tip.size(), QSize(tip.CalcSize().cx, tip.CalcSize().cy));
  EXPECT_TRUE(tip.testAttribute(Qt::WA_ShowWithoutActivating));
  QImage picture(tip.size(), QImage::Format_RGB32);
  tip.render(&picture);
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));  // the frame
  tip.hide();
  EXPECT_FALSE(tip.isVisible());
}

}  // namespace
