/*
 * Resolves a control's script index to its widget and plays Qt mouse and key events on it. An
 * action checks the widget's kind and any row or cell first, and returns false before sending
 * anything if they do not fit. True therefore means the input was sent, not that the control
 * reacted to it. Clicks on rows and cells go to the view's viewport, since item views take their
 * mouse input there. ChoosePopupItem needs no index: it works on whichever popup menu the
 * application has open.
 */
#include "dialogs/controls/dialog_test_driver.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <vector>

#include "dialogs/controls/cell_editor.h"
#include "dialogs/controls/dialog_controls.h"
#include "dialogs/controls/sp_spin_button_ctrl.h"

namespace dialogs {

QWidget* CDialogTestDriver::Widget(int index) const {
  // Script indexes count from 0 and control ids from kFirstControlId, so index 2 looks up
  // kFirstControlId + 2.
  CSPCtrl* pCtrl = m_controls.GetCtrl(kFirstControlId + index);
  return pCtrl ? pCtrl->GetWnd() : nullptr;
}

// A check box or radio button takes a press only on its indicator and its
// text, whose width the font gives: the press goes to the indicator. Other
// controls take it at their centre.
bool CDialogTestDriver::Click(int index) const {
  QWidget* pWidget = Widget(index);
  if (!pWidget) return false;
  QPoint at = pWidget->rect().center();
  const bool bCheck = qobject_cast<QCheckBox*>(pWidget) != nullptr;
  if (bCheck || qobject_cast<QRadioButton*>(pWidget)) {
    QStyleOptionButton option;
    // Copies the widget's rectangle and state into the option, from which the style works out
    // where the indicator lies.
    option.initFrom(pWidget);
    const QStyle::SubElement indicator = bCheck ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator;
    at = pWidget->style()->subElementRect(indicator, &option, pWidget).center();
  }
  QTest::mouseClick(pWidget, Qt::LeftButton, {}, at);
  return true;
}

bool CDialogTestDriver::ClickAt(int index, QPoint point) const {
  QWidget* pWidget = Widget(index);
  if (!pWidget) return false;
  // The click lands on the innermost widget there, as the mouse's would.
  QWidget* pTarget = pWidget->childAt(point);
  // childAt gives null where no child covers the point; the control itself then takes the click.
  if (!pTarget) pTarget = pWidget;
  // The point is relative to the control but the click needs the target's coordinates: with a
  // child at (10, 0), point (12, 5) becomes (2, 5).
  QTest::mouseClick(pTarget, Qt::LeftButton, {}, pTarget->mapFrom(pWidget, point));
  return true;
}

bool CDialogTestDriver::Step(int index, int direction) const {
  // The cast gives null both for a missing control and for one that is no spin control.
  auto* pSpin = dynamic_cast<CSPSpinButtonCtrl*>(m_controls.GetCtrl(kFirstControlId + index));
  if (!pSpin) return false;
  // Any direction that is not positive, 0 included, takes the down arrow.
  QToolButton* pArrow = direction > 0 ? pSpin->UpArrow() : pSpin->DownArrow();
  QTest::mouseClick(pArrow, Qt::LeftButton, {}, pArrow->rect().center());
  return true;
}

bool CDialogTestDriver::Select(int index, int row) const {
  QWidget* pWidget = Widget(index);
  if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
    if (row < 0 || row >= pCombo->count()) return false;
    // The list must be open before its row is measured and clicked, as the view belongs to the
    // popup.
    pCombo->showPopup();
    QAbstractItemView* pView = pCombo->view();
    const QRect r = pView->visualRect(pView->model()->index(row, pCombo->modelColumn()));
    QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, r.center());
    return true;
  }
  if (auto* pList = qobject_cast<QListWidget*>(pWidget)) {
    if (row < 0 || row >= pList->count()) return false;
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pList->visualItemRect(pList->item(row)).center());
    return true;
  }
  return false;
}

bool CDialogTestDriver::DoubleClickRow(int index, int row) const {
  auto* pList = qobject_cast<QListWidget*>(Widget(index));
  if (!pList || row < 0 || row >= pList->count()) return false;
  const QPoint at = pList->visualItemRect(pList->item(row)).center();
  // The view takes a double click on the row that the first click pressed.
  QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, at);
  return true;
}

bool CDialogTestDriver::ClickCell(int index, int row, int column) const {
  auto* pView = qobject_cast<QTableView*>(Widget(index));
  // A widget that is no table, a table without a model and a cell the model does not have all end
  // as an invalid index, so one test covers them.
  const QModelIndex cell = pView && pView->model() ? pView->model()->index(row, column) : QModelIndex();
  if (!cell.isValid()) return false;
  QTest::mouseClick(pView->viewport(), Qt::LeftButton, {}, pView->visualRect(cell).center());
  return true;
}

QWidget* CDialogTestDriver::CellEditor(int index) const {
  auto* pView = qobject_cast<QTableView*>(Widget(index));
  if (!pView) return nullptr;
  // An editor that ended is hidden until it goes.
  for (QWidget* pChild : pView->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (dynamic_cast<CCellEditor*>(pChild) && !pChild->isHidden()) return pChild;
  return nullptr;
}

namespace {

// Where the editor's keys go: the edit field of an editable choice.
QWidget* EditorKeyTarget(QWidget* pEditor) {
  auto* pCombo = qobject_cast<QComboBox*>(pEditor);
  // A choice that is not editable has no line edit and takes the keys itself.
  return pCombo && pCombo->lineEdit() ? pCombo->lineEdit() : pEditor;
}

}  // namespace

// Types only into an editor that is already open; it does not open one.
bool CDialogTestDriver::TypeInCell(int index, const std::wstring& text) const {
  QWidget* pEditor = CellEditor(index);
  if (!pEditor) return false;
  QTest::keyClicks(EditorKeyTarget(pEditor), QString::fromStdWString(text));
  return true;
}

bool CDialogTestDriver::PressKeyInCell(int index, Qt::Key key, Qt::KeyboardModifiers modifiers) const {
  QWidget* pEditor = CellEditor(index);
  if (!pEditor) return false;
  QTest::keyClick(EditorKeyTarget(pEditor), key, modifiers);
  return true;
}

// Positive rows scroll down and negative ones up, one single step at a time: -3 makes three steps
// up. The bar stops at the ends of its range, and the result is still true.
bool CDialogTestDriver::ScrollRows(int index, int rows) const {
  auto* pView = qobject_cast<QTableView*>(Widget(index));
  if (!pView) return false;
  QScrollBar* pBar = pView->verticalScrollBar();
  for (int i = 0; i < std::abs(rows); ++i)
    pBar->triggerAction(rows > 0 ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
  return true;
}

QWidget* CDialogTestDriver::KeyReceiver(int index) const {
  // Keys go where the control passes its focus on to.
  QWidget* pWidget = Widget(index);
  while (pWidget && pWidget->focusProxy()) pWidget = pWidget->focusProxy();
  return pWidget;
}

bool CDialogTestDriver::Type(int index, const std::wstring& text) const {
  QWidget* pWidget = KeyReceiver(index);
  if (!pWidget) return false;
  QTest::keyClicks(pWidget, QString::fromStdWString(text));
  return true;
}

bool CDialogTestDriver::PressKey(int index, Qt::Key key, Qt::KeyboardModifiers modifiers) const {
  QWidget* pWidget = KeyReceiver(index);
  if (!pWidget) return false;
  QTest::keyClick(pWidget, key, modifiers);
  return true;
}

namespace {

// Walks the menus depth first and pairs each action with the menu that shows it. Open, a
// separator, More (Left, Right) and Close give Open 0, Left 1, Right 2, Close 3; the entry that
// opens a submenu gets no number.
void CollectItems(QMenu& menu, std::vector<std::pair<QMenu*, QAction*>>& items) {
  for (QAction* pAction : menu.actions()) {
    if (pAction->isSeparator()) continue;
    if (QMenu* pSub = pAction->menu())
      CollectItems(*pSub, items);
    else
      items.emplace_back(&menu, pAction);
  }
}

}  // namespace

bool CDialogTestDriver::ChoosePopupItem(int n) {
  // Null when no popup is open, and also when the open one is not a menu, such as a combo box's
  // list.
  auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  if (!pMenu) return false;
  std::vector<std::pair<QMenu*, QAction*>> items;
  CollectItems(*pMenu, items);
  if (n < 0 || n >= static_cast<int>(items.size())) return false;
  auto [pOwner, pAction] = items[static_cast<size_t>(n)];
  // Only the open menu's own items are on screen to be clicked; a submenu has not been opened at
  // this point.
  if (pOwner == pMenu) {
    QTest::mouseClick(pMenu, Qt::LeftButton, {}, pMenu->actionGeometry(pAction).center());
  } else {
    // An item of a submenu: chosen as the keyboard would, then the menus close.
    pAction->trigger();
    // Triggering an action does not close the menu, as a click on it would.
    pMenu->close();
  }
  return true;
}

}  // namespace dialogs
