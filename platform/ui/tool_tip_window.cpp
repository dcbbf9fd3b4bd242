/*
 * Sizes, places and paints a small text window. ShowNear takes the size from CalcSize, which
 * passes a measuring callback to TipWindowSize; that function does the box arithmetic without
 * touching a widget. Measuring and painting share the text, font, margins and wrap flag, so the
 * text is laid out the same way in both. Set these before ShowNear, because a later change does
 * not resize the window by itself.
 */
#include "platform/ui/tool_tip_window.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace platform {

namespace {

// A height of 0 sets neither size and leaves Qt's default. An empty face name gets the same face
// as no font at all. The weight is reduced to bold or not, with 600 the first bold value.
QFont MakeFont(const std::optional<Font>& font) {
  const Font f = font.value_or(Font{100, L"Arial Unicode MS"});
  QFont q(f.face.empty() ? QStringLiteral("Arial Unicode MS") : QString::fromStdWString(f.face));
  if (f.height > 0)
    q.setPointSizeF(f.height / 10.0);
  else if (f.height < 0)
    q.setPixelSize(-f.height);
  q.setBold(f.weight >= 600);
  q.setItalic(f.italic);
  q.setUnderline(f.underline);
  return q;
}

}  // namespace

ToolTipWindow::ToolTipWindow(QWidget* owner, const std::optional<Font>& font)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_font(MakeFont(font)) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
}

QRect ToolTipWindow::TextRect(const QRect& start, int flags) const {
  QFontMetrics metrics(m_font);
  const QRect measured = metrics.boundingRect(start, flags, QString::fromStdWString(m_text));
  // Qt's bounding rectangle may begin off the start corner, so only its size is kept.
  return {start.topLeft(), measured.size()};
}

Size TipWindowSize(const TipTextMeasure& measure, bool wordWrap, bool shape, int marginX, int marginY,
                   const std::optional<Rect>& bounds, QSize wrapArea) {
  QRect r = bounds ? QRect(bounds->left, bounds->top, bounds->Width(), bounds->Height()) : QRect();
  if (!wordWrap) {
    // Without wrapping no width limits the text, so an empty rectangle is enough and the bounds
    // give only their corner.
    r = measure(QRect(r.topLeft(), QSize(0, 0)), 0);
  } else {
    if (!bounds) r = QRect(QPoint(0, 0), wrapArea);
    r = measure(r, Qt::TextWordWrap);
    if (shape) {
      // s is the side of a square with the text's area. Dividing and multiplying by 0.75 keeps
      // that area: 1200 x 16 gives s = 138.6 and a box of 185 x 104.
      const double s = std::sqrt(static_cast<double>(r.width()) * r.height());
      r.setWidth(static_cast<int>(s / 0.75 + 0.5));
      r.setHeight(static_cast<int>(0.75 * s + 0.5));
      // Lines break anew at the new width, so the final height comes from this second measurement,
      // not from the line above.
      r = measure(r, Qt::TextWordWrap);
    }
  }
  return {r.width() + 2 * marginX, r.height() + 2 * marginY};
}

Size ToolTipWindow::CalcSize(const std::optional<Rect>& bounds) const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize full = screen ? screen->size() : QSize(1024, 768);
  return TipWindowSize([this](const QRect& start, int flags) { return TextRect(start, flags); }, m_wordWrap, m_shape,
                       m_marginX, m_marginY, bounds, QSize(full.width() * 3 / 4, full.height() * 3 / 4));
}

void ToolTipWindow::ShowNear(QPoint global) {
  const Size size = CalcSize();
  QRect tip(global + QPoint(20, 20), QSize(size.cx, size.cy));
  const QScreen* screen = QGuiApplication::screenAt(tip.center());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect desktop = screen->virtualGeometry();
    const QRect work = screen->availableGeometry();
    // The extra 40 undoes the 20-pixel offset and leaves 20 on the other side: for a point at x =
    // 1000, a tip 100 wide moves from 1020 to 880. A screen with another one further right is left
    // alone, so there the tip may run on into the neighbour.
    if (screen->geometry().right() == desktop.right() && tip.right() > work.right()) tip.translate(-(tip.width() + 40), 0);
    if (screen->geometry().bottom() == desktop.bottom() && tip.bottom() > work.bottom())
      tip.translate(0, -(tip.height() + 40));
  }
  setGeometry(tip);
  if (isHidden()) show();
  update();
}

void ToolTipWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  painter.setPen(Qt::black);
  // A one-pixel pen draws the right and bottom edges one pixel outside the rectangle given, so it
  // is shrunk to keep them visible.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  painter.setFont(m_font);
  const QRect inner = rect().adjusted(m_marginX, m_marginY, -m_marginX, -m_marginY);
  painter.drawText(inner, m_wordWrap ? Qt::TextWordWrap : 0, QString::fromStdWString(m_text));
}

}  // namespace platform
