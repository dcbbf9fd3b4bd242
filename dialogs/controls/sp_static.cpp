/*
 * Paints either a text or a picture. Put, SetText and OnPortValue change the text and SetBitmap
 * the picture; each asks for a repaint where needed, and paintEvent chooses the picture whenever
 * there is one. The text is kept underneath and shows again once the picture is null.
 */
#include "dialogs/controls/sp_static.h"

#include <QPainter>

#include "dialogs/controls/control_styles.h"
#include "dialogs/controls/value_text.h"
#include "platform/gdi/image_on_this_thread.h"

namespace dialogs {

CSPStatic::CSPStatic(IControlHost& host, int windowId, std::wstring variable, uint32_t style, bool bStretch)
    : CSPCtrl(host, windowId, std::move(variable)), m_nStyle(style), m_bStretch(bStretch) {}

int CSPStatic::Put() {
  if (GetVariable().empty()) return 0;
  // A variable that cannot be read leaves the shown text as it was.
  if (const auto text = ReadVariable(GetVariable())) SetText(*text);
  return 0;
}

void CSPStatic::SetText(const std::wstring& text) {
  m_strText = text;
  update();
}

void CSPStatic::SetBitmap(QImage image) {
  m_bitmap = std::move(image);
  update();
}

QSize CSPStatic::sizeHint() const {
  // Measures the text without wrapping, so the hint is as wide as its longest line, plus two
  // pixels each way.
  return fontMetrics().size(0, QString::fromStdWString(m_strText)) + QSize(2, 2);
}

// The variable is read anew for each value, so a changed format takes effect with the next one.
// Without a readable variable the format is empty.
void CSPStatic::OnPortValue(double value) {
  std::wstring format;
  if (!GetVariable().empty())
    if (auto text = ReadVariable(GetVariable())) format = std::move(*text);
  std::wstring text = FormatPortValue(format, value);
  // Port values may repeat, and an unchanged text needs no repaint.
  if (text != m_strText) SetText(text);
}

void CSPStatic::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_bitmap.isNull()) {
    if (m_bStretch) {
      platform::DrawImageOnThisThread(painter, rect(), m_bitmap, m_bitmap.rect());
    } else {
      // A narrower picture is centred across and starts at the top: 40 pixels in a width of 100
      // start at 30. A wider one starts at the left edge, as a negative offset would cut off both
      // sides.
      const int x = m_bitmap.width() < width() ? (width() - m_bitmap.width()) / 2 : 0;
      platform::DrawImageOnThisThread(painter, QRect(QPoint(x, 0), m_bitmap.size()), m_bitmap, m_bitmap.rect());
    }
    return;
  }
  int flags = Qt::TextWordWrap;
  if (m_nStyle & style::kStaticCentre)
    flags |= Qt::AlignHCenter;
  else if (m_nStyle & style::kStaticRight)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  painter.setPen(palette().color(QPalette::WindowText));
  const QString text = QString::fromStdWString(m_strText);
  // Text that does not fit ends with an ellipsis.
  const QFontMetrics metrics = fontMetrics();
  // The wrapped text is measured first. If it is too tall, or one word is too wide, wrapping is
  // given up for a single line shortened to the width.
  const QRect needed = metrics.boundingRect(rect(), flags, text);
  if (needed.height() > height() || needed.width() > width())
    painter.drawText(rect(), (flags & ~Qt::TextWordWrap) | Qt::AlignTop,
                     metrics.elidedText(text, Qt::ElideRight, width()));
  else
    painter.drawText(rect(), flags | Qt::AlignTop, text);
}

}  // namespace dialogs
