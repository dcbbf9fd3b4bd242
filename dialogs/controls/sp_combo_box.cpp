#include "dialogs/controls/sp_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/draw/virtual_keys.h"

namespace dialogs {

CSPComboBox::CSPComboBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                         bool bTable, wchar_t delimiter, bool bEditable)
    : CSPListSourceCtrl(host, windowId, std::move(variable), std::move(secondName), bTable, delimiter) {
  setEditable(bEditable);
  setInsertPolicy(QComboBox::NoInsert);
  installEventFilter(this);
  if (lineEdit()) lineEdit()->installEventFilter(this);
  connect(this, &QComboBox::activated, this, [this] { Notify(kNotifyUpdate); });
}

bool CSPComboBox::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(pEvent)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !view()->isVisible()) Notify(kNotifyCommand);
  } else if (pEvent->type() == QEvent::FocusOut && pWatched == lineEdit()) {
    Notify(kNotifyUpdate);
  }
  return QComboBox::eventFilter(pWatched, pEvent);
}

// The list's keys go to its own window, which has closed by the time
// Escape arrives.
bool CSPComboBox::KeepsKey(const QWidget& receiver, int virtualKey) const {
  return virtualKey == platform::VK_ESCAPE && receiver.window() == view()->window();
}

void CSPComboBox::ShowEntries(const STableRows& rows) {
  for (const std::wstring& entry : rows.m_texts) addItem(QString::fromStdWString(entry));
  // The refilled list starts without a selection.
  setCurrentIndex(-1);
  if (!isEditable()) {
    if (const auto n = VariableIndex(count())) setCurrentIndex(*n);
  } else if (const auto value = ReadVariable(GetVariable())) {
    setEditText(QString::fromStdWString(*value));
  }
}

int CSPComboBox::Get() {
  if (!HasList()) return 0;
  WriteVariable(isEditable() ? currentText().toStdWString() : std::to_wstring(currentIndex()));
  return 0;
}

}  // namespace dialogs
