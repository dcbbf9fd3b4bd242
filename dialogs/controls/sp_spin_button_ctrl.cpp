/*
 * Steps a value with two arrow buttons or the arrow keys. The state is a whole step count m_nPos
 * between 0 and m_nTop, which m_scale converts to and from the value's text. Put refreshes the
 * scale, then the top, then the position; StepBy serves both buttons and keys and is the only
 * place that notifies.
 */
#include "dialogs/controls/sp_spin_button_ctrl.h"

#include <QKeyEvent>
#include <QToolButton>
#include <array>

#include "dialogs/controls/value_text.h"
#include "shell/values/number_text.h"

namespace dialogs {

CSPSpinButtonCtrl::CSPSpinButtonCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                                     bool bHorizontal)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_bHorizontal(bHorizontal),
      m_nTop(m_scale.Top()),
      m_pUp(new QToolButton(this)),
      m_pDown(new QToolButton(this)) {
  setFocusPolicy(Qt::StrongFocus);
  m_pUp->setArrowType(bHorizontal ? Qt::RightArrow : Qt::UpArrow);
  m_pDown->setArrowType(bHorizontal ? Qt::LeftArrow : Qt::DownArrow);
  // The buttons repeat while held down and never take the focus, so the arrow keys keep reaching
  // this control's keyPressEvent.
  for (QToolButton* pArrow : {m_pUp, m_pDown}) {
    pArrow->setAutoRepeat(true);
    pArrow->setFocusPolicy(Qt::NoFocus);
  }
  connect(m_pUp, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(m_pDown, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

// The second half takes the odd pixel, so no gap is left: a height of 25 is split into 12 and 13.
void CSPSpinButtonCtrl::resizeEvent(QResizeEvent*) {
  if (m_bHorizontal) {
    m_pDown->setGeometry(0, 0, width() / 2, height());
    m_pUp->setGeometry(width() / 2, 0, width() - width() / 2, height());
  } else {
    m_pUp->setGeometry(0, 0, width(), height() / 2);
    m_pDown->setGeometry(0, height() / 2, width(), height() - height() / 2);
  }
}

void CSPSpinButtonCtrl::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: StepBy(1); break;
    case Qt::Key_Down:
    case Qt::Key_Left: StepBy(-1); break;
    default: QWidget::keyPressEvent(event);
  }
}

void CSPSpinButtonCtrl::StepBy(int delta) {
  // The sum is formed in 64 bits, so a step at the limit of int32_t cannot overflow before it is
  // clamped. A step that changes nothing sends no update.
  const int64_t next = std::clamp<int64_t>(static_cast<int64_t>(m_nPos) + delta, 0, m_nTop);
  if (next == m_nPos) return;
  m_nPos = static_cast<int32_t>(next);
  Notify(kNotifyUpdate);
}

int CSPSpinButtonCtrl::Put() {
  if (GetVariable().empty()) return 0;
  if (!m_strSecondName.empty())
    if (const auto settings = ReadVariable(m_strSecondName)) {
      // Current settings fill in for numbers that the text leaves out.
      std::array<double, 3> s = {m_scale.Minimum(), m_scale.Maximum(), m_scale.Step()};
      ScanNumbers(*settings, s);
      m_scale.SetRange(s[0], s[1], s[2]);
      m_nTop = m_scale.Top();
      // A smaller range must pull the old position down at once, since the value below may be
      // missing or unreadable and would then leave it above the top.
      m_nPos = std::min(m_nPos, m_nTop);
    }
  if (const auto text = ReadVariable(GetVariable()))
    if (const auto v = ParseValue(*text)) m_nPos = std::min(m_scale.PositionOf(*v), m_nTop);
  return 0;
}

int CSPSpinButtonCtrl::Get() {
  if (!GetVariable().empty()) WriteVariable(FormatNumber(m_scale.ValueOf(m_nPos)));
  return 0;
}

}  // namespace dialogs
