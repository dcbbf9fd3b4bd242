/*
 * Opens, places and closes the one editor that lies over a list cell. Opening first ends an open
 * editor, then scrolls the cell into view, puts a text or choice editor over its rectangle and
 * watches the whole application for mouse presses. Apart from destruction, an edit ends through
 * End, which detaches the editor, reads its text and tells the host last.
 */
#include "dialogs/controls/cell_editing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <algorithm>
#include <utility>

#include "dialogs/controls/combo_box_ext.h"
#include "dialogs/controls/in_place_edit.h"

namespace dialogs {

CCellEditing::CCellEditing(QAbstractItemView& view, ICellEditHost& host) : m_view(view), m_host(host) {}

CCellEditing::~CCellEditing() {
  qApp->removeEventFilter(this);
  // Gone with the list: nothing more is reported.
  delete std::exchange(m_pEditor, nullptr);
}

QRect CCellEditing::PrepareCell(int row, int column) {
  // This runs before the cell is checked, so an open edit ends even when no new editor opens.
  End(CellEditEnd::kNormal);
  QAbstractItemModel* pModel = m_view.model();
  const QModelIndex index = pModel ? pModel->index(row, column) : QModelIndex();
  if (!index.isValid()) return {};
  // Scrolling comes before measuring because the rectangle is relative to the viewport and changes
  // with the scroll position.
  m_view.scrollTo(index);
  const QRect cell = m_view.visualRect(index);
  if (cell.width() < kNarrowestColumn) return {};
  QRect r = cell;
  r.setRight(std::min(r.right(), m_view.viewport()->width() - 1));
  return r;
}

void CCellEditing::Show(CCellEditor* pEditor, const QRect& rect) {
  m_pEditor = pEditor;
  QWidget* pWidget = pEditor->Widget();
  pWidget->setGeometry(rect);
  pWidget->show();
  pWidget->setFocus(Qt::OtherFocusReason);
  qApp->installEventFilter(this);
}

bool CCellEditing::OpenText(int row, int column, const std::wstring& text, uint32_t keyFlags) {
  const QRect rect = PrepareCell(row, column);
  if (rect.isEmpty()) return false;
  Show(new CInPlaceEdit(m_view.viewport(), *this, row, column, text, keyFlags), rect);
  return true;
}

bool CCellEditing::OpenChoice(int row, int column, const std::vector<std::wstring>& values, bool editable,
                              const std::wstring& text, uint32_t keyFlags) {
  const QRect rect = PrepareCell(row, column);
  if (rect.isEmpty()) return false;
  Show(new CComboBoxExt(m_view.viewport(), *this, row, column, keyFlags, values, editable, text), rect);
  return true;
}

void CCellEditing::End(CellEditEnd how) {
  // Clearing the pointer first makes a nested call, such as one from the focus change below,
  // return at once, so the host hears of an edit only once.
  CCellEditor* pEditor = std::exchange(m_pEditor, nullptr);
  if (!pEditor) return;
  qApp->removeEventFilter(this);
  std::optional<std::wstring> text;
  if (how != CellEditEnd::kCancel) text = pEditor->Text();
  const int nRow = pEditor->Row(), nColumn = pEditor->Column();
  // The list takes the focus first: the editor's own loss of it then finds
  // editing over.
  m_view.setFocus(Qt::OtherFocusReason);
  QWidget* pWidget = pEditor->Widget();
  pWidget->hide();
  // The call may come from the editor's own key or focus handler, so the object must outlive it;
  // deletion waits for the event loop.
  pWidget->deleteLater();
  m_host.OnCellEditEnded(nRow, nColumn, text, how);
}

// A press of a mouse button outside the editor ends it, and goes on.
bool CCellEditing::eventFilter(QObject* pWatched, QEvent* pEvent) {
  const QEvent::Type type = pEvent->type();
  // An application-wide filter also sees objects that are no widgets, so the type test must come
  // before the cast.
  if (m_pEditor && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) &&
      pWatched->isWidgetType() && !m_pEditor->Holds(static_cast<QWidget*>(pWatched)))
    End(CellEditEnd::kNormal);
  return QObject::eventFilter(pWatched, pEvent);
}

}  // namespace dialogs
