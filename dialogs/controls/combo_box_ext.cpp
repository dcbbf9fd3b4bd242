#include "dialogs/controls/combo_box_ext.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace dialogs {

CComboBoxExt::CComboBoxExt(QWidget* pList, ICellEditorOwner& owner, int row, int column, uint32_t keyFlags,
                           const std::vector<std::wstring>& values, bool editable, const std::wstring& text)
    : QComboBox(pList), CCellEditor(owner, row, column, keyFlags) {
  setFont(pList->font());
  setEditable(editable);
  setInsertPolicy(QComboBox::NoInsert);
  for (const std::wstring& value : values) addItem(QString::fromStdWString(value));
  // The first value that begins with the cell's text is chosen; an editable
  // choice takes a text that none begins with as a value of its own.
  const QString start = QString::fromStdWString(text);
  int nChosen = -1;
  for (int i = 0; i < count() && !start.isEmpty() && nChosen < 0; ++i)
    if (itemText(i).startsWith(start, Qt::CaseInsensitive)) nChosen = i;
  if (nChosen < 0 && editable && !start.isEmpty()) {
    addItem(start);
    nChosen = count() - 1;
  }
  setCurrentIndex(nChosen);
  if (QLineEdit* pEdit = lineEdit()) {
    pEdit->installEventFilter(this);
    connect(pEdit, &QLineEdit::textEdited, this, [this](const QString& now) { GrowTo(now); });
  }
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) GrowTo(itemText(index));
  });
}

bool CComboBoxExt::event(QEvent* pEvent) {
  if (pEvent->type() == QEvent::KeyPress && EndOnKey(*static_cast<QKeyEvent*>(pEvent))) return true;
  return QComboBox::event(pEvent);
}

// The edit field's keys and focus are the editor's.
bool CComboBoxExt::eventFilter(QObject* pWatched, QEvent* pEvent) {
  if (pWatched == lineEdit()) {
    switch (pEvent->type()) {
      case QEvent::KeyPress:
        if (EndOnKey(*static_cast<QKeyEvent*>(pEvent))) return true;
        break;
      case QEvent::KeyRelease: ReportRelease(*static_cast<QKeyEvent*>(pEvent)); break;
      case QEvent::FocusOut:
        if (static_cast<QFocusEvent*>(pEvent)->reason() != Qt::PopupFocusReason) EndOnFocusLoss();
        break;
      default: break;
    }
  }
  return QComboBox::eventFilter(pWatched, pEvent);
}

void CComboBoxExt::keyReleaseEvent(QKeyEvent* pEvent) {
  QComboBox::keyReleaseEvent(pEvent);
  // An editable choice reports through its edit field.
  if (!isEditable()) ReportRelease(*pEvent);
}

void CComboBoxExt::focusOutEvent(QFocusEvent* pEvent) {
  QComboBox::focusOutEvent(pEvent);
  if (pEvent->reason() != Qt::PopupFocusReason) EndOnFocusLoss();
}

}  // namespace dialogs
