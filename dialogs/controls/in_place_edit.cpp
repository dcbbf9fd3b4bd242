#include "dialogs/controls/in_place_edit.h"

#include <QKeyEvent>

namespace dialogs {

CInPlaceEdit::CInPlaceEdit(QWidget* pList, ICellEditorOwner& owner, int row, int column, const std::wstring& text,
                           uint32_t keyFlags)
    : QLineEdit(pList), CCellEditor(owner, row, column, keyFlags) {
  setFont(pList->font());
  setText(QString::fromStdWString(text));
  selectAll();
  connect(this, &QLineEdit::textEdited, this, [this](const QString& now) { GrowTo(now); });
}

bool CInPlaceEdit::event(QEvent* pEvent) {
  // Tab and Shift+Tab end editing before the focus chain sees them.
  if (pEvent->type() == QEvent::KeyPress && EndOnKey(*static_cast<QKeyEvent*>(pEvent))) return true;
  return QLineEdit::event(pEvent);
}

void CInPlaceEdit::keyPressEvent(QKeyEvent* pEvent) {
  QLineEdit::keyPressEvent(pEvent);
  // Every key acts here and goes no further (Delete and Ctrl+C included).
  pEvent->accept();
}

void CInPlaceEdit::keyReleaseEvent(QKeyEvent* pEvent) {
  QLineEdit::keyReleaseEvent(pEvent);
  ReportRelease(*pEvent);
}

void CInPlaceEdit::focusOutEvent(QFocusEvent* pEvent) {
  QLineEdit::focusOutEvent(pEvent);
  if (pEvent->reason() != Qt::PopupFocusReason) EndOnFocusLoss();
}

}  // namespace dialogs
