/*
 * These are Qt buttons bound to script variables: Put() brings a variable's text into the widget,
 * Get() writes the widget's state back, and a user's click reaches the host through Notify(). An
 * empty variable name, or a variable that yields no text, leaves a push button or check box as it
 * is. Radio buttons work as a group through their head, which holds the member list, reads and
 * writes the one variable with the index of the marked button, and sends the notification.
 * JoinGroup() must therefore come before the group's Put(), Get() or focus calls.
 */
#include "dialogs/controls/sp_button.h"

#include <QKeyEvent>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "dialogs/controls/value_text.h"

namespace dialogs {

CSPPushButton::CSPPushButton(IControlHost& host, int windowId, std::wstring variable, const std::wstring& text,
                             bool bDefault)
    : QPushButton(QString::fromStdWString(text)), CSPCtrl(host, windowId, std::move(variable)) {
  setDefault(bDefault);
  // Qt otherwise makes push buttons in a QDialog auto-default, and the default would move with the
  // focus.
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, [this] { Notify(kNotifyCommand); });
}

int CSPPushButton::Put() {
  if (GetVariable().empty()) return 0;
  const auto text = ReadVariable(GetVariable());
  if (!text) return 0;
  m_bPushed = *text == L"1";
  setDown(m_bPushed);
  return 0;
}

int CSPPushButton::Get() {
  // Writes the remembered state, not isDown(), which Qt changes while the button is being pressed
  // and released.
  if (!GetVariable().empty()) WriteVariable(m_bPushed ? L"1" : L"0");
  return 0;
}

void CSPPushButton::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
    QPushButton::keyPressEvent(event);
    return;
  }
  // With auto-default off, Qt leaves Enter on a non-default button to the dialog. Clicking here
  // and accepting the event makes the focused button act, and not the dialog's default button as
  // well.
  click();
  event->accept();
}

void CSPPushButton::SetBitmap(const QImage& image) {
  // A picture button shows the picture alone.
  if (image.isNull()) {
    // Only a picture shown gives its text back: a button without one keeps its own.
    if (!icon().isNull()) {
      setIcon(QIcon());
      setText(m_strText);
    }
    return;
  }
  // Saved only when no picture is shown yet. On a second picture text() is already empty, and
  // saving it would lose the label.
  if (icon().isNull()) m_strText = text();
  setText(QString());
  setIcon(QIcon(QPixmap::fromImage(image)));
  setIconSize(image.size());
}

CSPCheckBox::CSPCheckBox(IControlHost& host, int windowId, std::wstring variable, const std::wstring& text,
                         bool bThreeState, bool bTextLeft)
    : QCheckBox(QString::fromStdWString(text)), CSPCtrl(host, windowId, std::move(variable)) {
  setTristate(bThreeState);
  // The box on the right of its text.
  if (bTextLeft) setLayoutDirection(Qt::RightToLeft);
  // clicked comes from the user, not from setCheckState(), so Put() does not notify the host.
  connect(this, &QCheckBox::clicked, this, [this] { Notify(kNotifyUpdate); });
}

int CSPCheckBox::Put() {
  if (GetVariable().empty()) return 0;
  const auto text = ReadVariable(GetVariable());
  if (!text) return 0;
  // Other texts change nothing. "2" needs the isTristate() check because Qt turns a box
  // three-state when it is set to partially checked.
  if (*text == L"0")
    setCheckState(Qt::Unchecked);
  else if (*text == L"1")
    setCheckState(Qt::Checked);
  else if (*text == L"2" && isTristate())
    setCheckState(Qt::PartiallyChecked);
  return 0;
}

int CSPCheckBox::Get() {
  if (GetVariable().empty()) return 0;
  const int state = checkState() == Qt::Checked ? 1 : checkState() == Qt::PartiallyChecked ? 2 : 0;
  WriteVariable(std::to_wstring(state));
  return 0;
}

CSPRadioButton::CSPRadioButton(IControlHost& host, int windowId, std::wstring variable)
    : CSPCtrl(host, windowId, std::move(variable)) {
  // Groups are the dialog's, not the parent widget's.
  setAutoExclusive(false);
  connect(this, &QRadioButton::clicked, this, [this] { OnClicked(); });
}

// The order of joining gives each button its index. The head keeps plain pointers and is itself a
// member only if it joins too.
void CSPRadioButton::JoinGroup(CSPRadioButton& head) {
  m_pHead = &head;
  head.m_members.push_back(this);
}

void CSPRadioButton::OnClicked() {
  if (!m_pHead) {
    // With auto-exclusive off, a second click would unmark a lone button; this keeps it marked.
    setChecked(true);
    return;
  }
  for (CSPRadioButton* pMember : m_pHead->m_members) pMember->setChecked(pMember == this);
  m_pHead->Notify(kNotifyCommand);
}

bool CSPRadioButton::IsGroupTabStop() const { return m_pHead->GroupTabStop() == this; }

// Works on its own member list, so it is to be called on the head. Returns null when no member can
// take the focus.
const CSPRadioButton* CSPRadioButton::GroupTabStop() const {
  // A marked button that is disabled or hidden leaves the stop to the
  // others, or the group could be reached by the mouse alone.
  if (const auto marked = FirstMarked(); marked != m_members.end() && CanTakeFocus(**marked)) return *marked;
  const auto first = std::find_if(m_members.begin(), m_members.end(),
                                  [](const CSPRadioButton* p) { return CanTakeFocus(*p); });
  return first != m_members.end() ? *first : nullptr;
}

CSPRadioButton* CSPRadioButton::NextInGroup(bool backwards) {
  const std::vector<CSPRadioButton*>& members = m_pHead->m_members;
  const size_t n = members.size();
  const auto at = static_cast<size_t>(std::find(members.begin(), members.end(), this) - members.begin());
  for (size_t k = 1; k < n; ++k) {
    // Going back adds n - k instead of subtracting k, which keeps the unsigned index from
    // wrapping: from 0 among 4, the first step is (0 + 3) % 4 = 3.
    CSPRadioButton* pNext = members[(at + (backwards ? n - k : k)) % n];
    if (CanTakeFocus(*pNext)) return pNext;
  }
  return this;
}

void CSPRadioButton::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool bBack = key == Qt::Key_Up || key == Qt::Key_Left;
  if (!InGroup() || (!bBack && key != Qt::Key_Down && key != Qt::Key_Right)) {
    QRadioButton::keyPressEvent(event);
    return;
  }
  // The button reached takes the focus and is clicked, as a mouse would.
  if (CSPRadioButton* pNext = NextInGroup(bBack); pNext != this) {
    pNext->setFocus(Qt::OtherFocusReason);
    pNext->OnClicked();
  }
  // Accepted even when no other button can be reached, so the arrow key does not go on to the
  // parent.
  event->accept();
}

std::vector<CSPRadioButton*>::const_iterator CSPRadioButton::FirstMarked() const {
  return std::find_if(m_members.begin(), m_members.end(), [](const CSPRadioButton* p) { return p->isChecked(); });
}

int CSPRadioButton::Put() {
  if (!IsGroupHead()) return 0;
  const auto text = ReadVariable(GetVariable());
  if (!text) return 0;
  // A text that is no number marks the first button.
  const double v = ParseValue(*text).value_or(0);
  // "1.9" marks button 1. An infinite value becomes -1 and marks none, as does an index past the
  // end. Comparing as double avoids casting a huge value to an integer.
  const double n = std::isfinite(v) ? std::trunc(v) : -1;
  for (size_t i = 0; i < m_members.size(); ++i) m_members[i]->setChecked(static_cast<double>(i) == n);
  return 0;
}

int CSPRadioButton::Get() {
  if (!IsGroupHead()) return 0;
  // With none marked this writes the member count, 3 for three buttons, which Put() reads back as
  // none marked.
  WriteVariable(std::to_wstring(FirstMarked() - m_members.begin()));
  return 0;
}

CSPGroupBox::CSPGroupBox(IControlHost& host, int windowId, const std::wstring& text)
    : QGroupBox(QString::fromStdWString(text)), CSPCtrl(host, windowId, L"") {
  // The controls it surrounds take the mouse, as if the frame were not there.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace dialogs
