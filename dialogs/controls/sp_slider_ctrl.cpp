/*
 * Ties a slider to two shell variables. Put turns the settings and value texts into whole
 * positions from 0 to CSliderScale::kPositions, and Get turns positions back into text. Mouse and
 * keys go through MoveTo, which changes m_nPos, repaints and notifies, while Put sets the fields
 * directly and so notifies nobody. Painting and hit testing both start from Channel, so the thumb
 * is drawn where a click would put it, up to rounding. With the selection style Put and Get use
 * m_nSelStart and m_nSelEnd instead, and m_nPos still places the thumb.
 */
#include "dialogs/controls/sp_slider_ctrl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>

#include "dialogs/controls/control_styles.h"
#include "dialogs/controls/value_text.h"
#include "shell/values/number_text.h"

namespace dialogs {

namespace {
constexpr int kThumbLength = 10;  // pixels along the channel
constexpr int kTickLength = 4;
constexpr int kPageSize = CSliderScale::kPositions / 5;
}  // namespace

CSPSliderCtrl::CSPSliderCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                             uint32_t style)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_nStyle(style),
      m_scale(style & style::kTrackVertical) {
  setFocusPolicy(Qt::StrongFocus);
}

bool CSPSliderCtrl::IsVertical() const { return m_nStyle & style::kTrackVertical; }

// Settings are applied before the value, because a position means something only on its scale.
// With "0 10 3" and "5" the result is position 500.
int CSPSliderCtrl::Put() {
  if (GetVariable().empty()) return 0;
  if (!m_strSecondName.empty())
    if (const auto settings = ReadVariable(m_strSecondName)) {
      // The array starts with the current scale, so numbers absent from the text keep their last
      // values: "-1 1" after "0 10 3" still has step 3.
      std::array<double, 3> s = {m_scale.Minimum(), m_scale.Maximum(), m_scale.TickStep()};
      ScanNumbers(*settings, s);
      // A refused range leaves range, ticks and position as they were.
      if (!m_scale.SetRange(s[0], s[1], s[2])) return kBadSliderValue;
    }
  // The ticks follow the new range even when the value below cannot be read. The position then
  // stays a bare number: 625 on the new range 0 to 100 reads back as 62.5.
  m_ticks = m_scale.TickPositions();
  std::array<double, 2> ab = {0, 0};
  const auto text = ReadVariable(GetVariable());
  const size_t n = text ? ScanNumbers(*text, ab) : 0;
  if (n == 0) {
    update();
    return kBadSliderValue;
  }
  // A single number stands for both ends, so "4" is an empty selection that Get writes as "4 4".
  if (n == 1) ab[1] = ab[0];
  if (m_nStyle & style::kTrackSelRange) {
    // Sorting the values does not sort the positions, since a vertical scale has its maximum at
    // position 0. On 0 to 10, the values 2 and 7 give 800 and 300 there, hence the second min and
    // max.
    const int pa = m_scale.PositionOf(std::min(ab[0], ab[1])), pb = m_scale.PositionOf(std::max(ab[0], ab[1]));
    m_nSelStart = std::min(pa, pb);
    m_nSelEnd = std::max(pa, pb);
  } else {
    m_nPos = m_scale.PositionOf(ab[0]);
  }
  update();
  return 0;
}

int CSPSliderCtrl::Get() {
  if (GetVariable().empty()) return 0;
  if (m_nStyle & style::kTrackSelRange) {
    // The position order may be the reverse of the value order, so the values are sorted again to
    // write the smaller one first.
    const double a = m_scale.ValueOf(m_nSelStart), b = m_scale.ValueOf(m_nSelEnd);
    WriteVariable(FormatNumber(std::min(a, b)) + L" " + FormatNumber(std::max(a, b)));
  } else {
    WriteVariable(FormatNumber(m_scale.ValueOf(m_nPos)));
  }
  return 0;
}

// Half a thumb and one pixel are left free at either end, so the thumb fits in the control at both
// extremes. A width of 100 gives a channel from pixel 6 to 93, and the thumb then reaches from 1
// to 97.
QRect CSPSliderCtrl::Channel() const {
  const QRect r = rect();
  if (IsVertical())
    return {r.center().x() - 2, r.top() + kThumbLength / 2 + 1, 4, std::max(1, r.height() - kThumbLength - 2)};
  return {r.left() + kThumbLength / 2 + 1, r.center().y() - 2, std::max(1, r.width() - kThumbLength - 2), 4};
}

int CSPSliderCtrl::PixelOf(int position) const {
  const QRect c = Channel();
  const int length = IsVertical() ? c.height() - 1 : c.width() - 1;
  const int start = IsVertical() ? c.top() : c.left();
  // The product is taken in 64 bits before the division. In a channel 88 pixels long starting at
  // 6, position 500 gives 6 + 87 * 500 / 1000 = 49.
  return start + static_cast<int>(static_cast<int64_t>(length) * position / CSliderScale::kPositions);
}

int CSPSliderCtrl::PositionAt(QPoint point) const {
  const QRect c = Channel();
  // A channel of one pixel would have length 0 and divide by zero below.
  const int length = std::max(1, IsVertical() ? c.height() - 1 : c.width() - 1);
  const int offset = IsVertical() ? point.y() - c.top() : point.x() - c.left();
  // Adding half the length rounds to the nearest position: offset 44 of 87 gives 44043 / 87 = 506.
  // Points outside the channel are clamped to its ends.
  const int64_t p = (static_cast<int64_t>(offset) * CSliderScale::kPositions + length / 2) / length;
  return static_cast<int>(std::clamp<int64_t>(p, 0, CSliderScale::kPositions));
}

// The one way for user input to change the position. Reaching the same position again sends
// nothing, so a drag within one position or a key at the end stays silent.
void CSPSliderCtrl::MoveTo(int position) {
  position = std::clamp(position, 0, CSliderScale::kPositions);
  if (position == m_nPos) return;
  m_nPos = position;
  update();
  Notify(kNotifyUpdate);
}

void CSPSliderCtrl::mousePressEvent(QMouseEvent* event) { MoveTo(PositionAt(event->position().toPoint())); }

void CSPSliderCtrl::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) MoveTo(PositionAt(event->position().toPoint()));
}

// Up and Left lower the position on either orientation. On a vertical slider that moves the thumb
// up, towards the maximum. Unhandled keys go to the base class so that the dialog can still get
// them.
void CSPSliderCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: MoveTo(m_nPos - 1); break;
    case Qt::Key_Right:
    case Qt::Key_Down: MoveTo(m_nPos + 1); break;
    case Qt::Key_PageUp: MoveTo(m_nPos - kPageSize); break;
    case Qt::Key_PageDown: MoveTo(m_nPos + kPageSize); break;
    case Qt::Key_Home: MoveTo(0); break;
    case Qt::Key_End: MoveTo(CSliderScale::kPositions); break;
    default: QWidget::keyPressEvent(event); return;
  }
}

void CSPSliderCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const QRect c = Channel();
  const bool bVertical = IsVertical();
  painter.fillRect(c, pal.color(QPalette::Mid));
  if ((m_nStyle & style::kTrackSelRange) && m_nSelEnd > m_nSelStart) {
    // Start is not above end here, and positions grow with pixels, so b is at least a; the + 1
    // includes the last pixel.
    const int a = PixelOf(m_nSelStart), b = PixelOf(m_nSelEnd);
    painter.fillRect(bVertical ? QRect(c.left(), a, c.width(), b - a + 1) : QRect(a, c.top(), b - a + 1, c.height()),
                     pal.color(QPalette::Highlight));
  }
  // Ticks: above (left) for the top style, below (right) without it, both
  // sides for the both style, none for the no-ticks style.
  if (!(m_nStyle & style::kTrackNoTicks)) {
    const bool bBoth = m_nStyle & style::kTrackBoth;
    const bool bBefore = bBoth || (m_nStyle & style::kTrackTop);
    const bool bAfter = bBoth || !(m_nStyle & style::kTrackTop);
    painter.setPen(pal.color(QPalette::WindowText));
    auto drawTick = [&](int position, int length) {
      const int px = PixelOf(position);
      if (bVertical) {
        if (bBefore) painter.drawLine(c.left() - 3 - length, px, c.left() - 3, px);
        if (bAfter) painter.drawLine(c.right() + 3, px, c.right() + 3 + length, px);
      } else {
        if (bBefore) painter.drawLine(px, c.top() - 3 - length, px, c.top() - 3);
        if (bAfter) painter.drawLine(px, c.bottom() + 3, px, c.bottom() + 3 + length);
      }
    };
    // The two ends are marked whatever the step is, one pixel longer than the ticks between them.
    drawTick(0, kTickLength + 1);
    drawTick(CSliderScale::kPositions, kTickLength + 1);
    for (int tick : m_ticks) drawTick(tick, kTickLength);
  }
  const int px = PixelOf(m_nPos);
  const QRect thumb = bVertical ? QRect(c.center().x() - 7, px - kThumbLength / 2, 15, kThumbLength)
                                : QRect(px - kThumbLength / 2, c.center().y() - 7, kThumbLength, 15);
  painter.setPen(pal.color(QPalette::Dark));
  painter.setBrush(hasFocus() ? pal.color(QPalette::Highlight) : pal.color(QPalette::Button));
  // With a pen drawRect covers one pixel more each way than the rectangle's size, so the rectangle
  // is shrunk to keep the thumb at its length.
  painter.drawRect(thumb.adjusted(0, 0, -1, -1));
}

}  // namespace dialogs
