/*
 * Fills a combo box from a delimited text or table rows and exchanges its selection with a shell
 * variable. Put rebuilds the whole list before it reads the bound variable, because an index has a
 * meaning only against the new entries; Get writes back the index, or the text of the editable
 * kind. User actions travel outwards as notifications, from the activated signal and the event
 * filter.
 */
#include "dialogs/controls/sp_combo_box.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "dialogs/controls/list_text.h"
#include "dialogs/controls/value_text.h"
#include "platform/draw/virtual_keys.h"

namespace dialogs {

CSPComboBox::CSPComboBox(IControlHost& host, int windowId, std::wstring variable, std::wstring secondName,
                         bool bTable, wchar_t delimiter, bool bEditable)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strSecondName(std::move(secondName)),
      m_bTable(bTable),
      m_cDelimiter(delimiter) {
  // Must come before lineEdit() is asked for below: only an editable box has one.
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

// Clears before reading, so a locked table returns kItemLocked with an empty list and the bound
// variable unread.
int CSPComboBox::Put() {
  if (GetVariable().empty() || m_strSecondName.empty()) return 0;
  const QSignalBlocker blocker(this);
  clear();
  if (m_bTable) {
    STableRows rows;
    const int code = Host().ReadTable(m_strSecondName, rows);
    if (code == kItemLocked) return code;
    for (const std::wstring& row : rows.m_texts) addItem(QString::fromStdWString(row));
  } else if (const auto list = ReadVariable(m_strSecondName)) {
    for (const std::wstring& entry : SplitListText(*list, m_cDelimiter)) addItem(QString::fromStdWString(entry));
  }
  // The refilled list starts without a selection.
  setCurrentIndex(-1);
  // With two entries "1" selects the second, while "5", "-1" and "x" fail the range or the parse
  // and leave nothing selected.
  if (const auto value = ReadVariable(GetVariable())) {
    if (isEditable()) {
      setEditText(QString::fromStdWString(*value));
    } else if (const auto n = ParseIndex(*value); n && *n >= 0 && *n < count()) {
      setCurrentIndex(*n);
    }
  }
  update();
  return 0;
}

int CSPComboBox::Get() {
  if (GetVariable().empty() || m_strSecondName.empty()) return 0;
  // Without a selection this writes "-1", which the next Put again shows as none.
  WriteVariable(isEditable() ? currentText().toStdWString() : std::to_wstring(currentIndex()));
  return 0;
}

}  // namespace dialogs
