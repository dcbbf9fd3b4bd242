/*
 * Draws a bar whose fill is kept as a whole step, not as the value itself. Put applies the range
 * to the scale before it reads the value; port values use the scale as it stands. Both end in
 * Show, which repaints only when the step changes, and paintEvent turns the step into pixels. A
 * click goes the other way, from pixel to value, and is reported without moving the bar.
 */
#include "dialogs/controls/sp_progress_ctrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

#include "dialogs/controls/control_styles.h"
#include "dialogs/controls/dialog_template.h"
#include "dialogs/controls/value_text.h"

namespace dialogs {

namespace {
QColor ToQColor(platform::Color c) { return {platform::RedOf(c), platform::GreenOf(c), platform::BlueOf(c)}; }
}  // namespace

CSPProgressCtrl::CSPProgressCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                                 uint32_t style)
    : CSPCtrl(host, windowId, std::move(variable)), m_strSecondName(std::move(secondName)), m_nStyle(style) {}

int CSPProgressCtrl::Put() {
  if (GetVariable().empty()) return 0;
  if (!m_strSecondName.empty())
    if (const auto settings = ReadVariable(m_strSecondName)) {
      std::array<double, 2> lohi = {0, 0};
      const size_t n = ScanNumbers(*settings, lohi);
      // A number not found is passed as null, so "0" alone keeps the old span. A refused range
      // such as "7 7" ends the Put before the value is read, and the bar keeps its step.
      if (!m_scale.SetRange(n >= 1 ? &lohi[0] : nullptr, n >= 2 ? &lohi[1] : nullptr)) return 0;
    }
  if (!m_scale.IsUsable()) return 0;
  if (const auto text = ReadVariable(GetVariable()))
    if (const auto v = ParseValue(*text)) Show(*v);
  return 0;
}

void CSPProgressCtrl::ApplyColours(const SDialogItem& item) {
  m_bar = item.m_bTextColour ? ToQColor(item.m_textColour) : QColor();
  m_trough = item.m_bBackColour ? ToQColor(item.m_backColour) : QColor();
  update();
}

void CSPProgressCtrl::OnPortValue(double value) {
  if (m_scale.IsUsable()) Show(value);
}

void CSPProgressCtrl::Show(double value) {
  const int step = m_scale.StepOf(value);
  if (step == m_nStep) return;
  m_nStep = step;
  update();
}

void CSPProgressCtrl::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (!rect().contains(p) || !m_scale.IsUsable()) return;
  const bool bVertical = m_nStyle & style::kProgressVertical;
  // Vertical bars count from the bottom, as their fill does. A click at x 50 on a bar 200 wide
  // gives 0.25, which is 125 on the range 100 to 200.
  const double fraction = bVertical ? static_cast<double>(height() - p.y()) / height()
                                    : static_cast<double>(p.x()) / width();
  Notify(kNotifyValue, m_scale.ValueAt(fraction));
}

void CSPProgressCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect r = rect();
  painter.fillRect(r, m_trough.isValid() ? m_trough : palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect inner = r.adjusted(1, 1, -1, -1);
  const bool bVertical = m_nStyle & style::kProgressVertical;
  const int length = bVertical ? inner.height() : inner.width();
  // Multiplied in 64 bits so that a long bar can't overflow an int; 198 pixels at step 5000 of
  // 10000 fill 99.
  const int filled = static_cast<int>(static_cast<int64_t>(length) * m_nStep / CProgressScale::kSteps);
  const QColor bar = m_bar.isValid() ? m_bar : palette().color(QPalette::Highlight);
  if (m_nStyle & style::kProgressSmooth) {
    painter.fillRect(bVertical ? QRect(inner.left(), inner.bottom() - filled + 1, inner.width(), filled)
                               : QRect(inner.left(), inner.top(), filled, inner.height()),
                     bar);
    return;
  }
  // Blocks two thirds of the bar's thickness long, one pixel apart.
  const int thickness = bVertical ? inner.width() : inner.height();
  // Thickness 18 gives blocks of 12 starting at 0, 13 and 26; with 30 pixels filled, the last is
  // cut to 4.
  const int block = std::max(2, thickness * 2 / 3);
  for (int at = 0; at < filled; at += block + 1) {
    const int len = std::min(block, filled - at);
    painter.fillRect(bVertical ? QRect(inner.left(), inner.bottom() - at - len + 1, inner.width(), len)
                               : QRect(inner.left() + at, inner.top(), len, inner.height()),
                     bar);
  }
}

}  // namespace dialogs
