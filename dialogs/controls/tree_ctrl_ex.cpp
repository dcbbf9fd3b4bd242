/*
 * Runs a one-column tree in one of two modes: single selection leaves mouse and keys to Qt, while
 * multiple selection works out the selected items itself from presses, releases and keys.
 * Selection is read by walking the visible items, so collapsing an item clears what it hides. The
 * caret is Qt's current item, and the anchor is the fixed end of Shift ranges. A press may leave
 * its decision to the release, and a move in between can cancel it.
 */
#include "dialogs/controls/tree_ctrl_ex.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cstdlib>
#include <vector>

namespace dialogs {

CTreeCtrlEx::CTreeCtrlEx(bool multiSelection) : m_bMulti(multiSelection) {
  setHeaderHidden(true);
  setColumnCount(1);
  setUniformRowHeights(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A multi-selection tree makes every selection itself; Qt's handlers
  // only move the caret.
  setSelectionMode(m_bMulti ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
  m_labelTimer.setSingleShot(true);
  connect(&m_labelTimer, &QTimer::timeout, this, [this] { OnLabelTimer(); });
  connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) { OnCollapsed(item); });
}

// A persistent index turns invalid when its item is removed, so a remembered item that is gone
// comes back as null, not as a dangling pointer.
QTreeWidgetItem* CTreeCtrlEx::ItemOf(const QPersistentModelIndex& index) const {
  return index.isValid() ? itemFromIndex(index) : nullptr;
}

// With single selection the caret is the selected item, not Qt's current one, which can exist
// without being selected.
QTreeWidgetItem* CTreeCtrlEx::Caret() const {
  if (m_bMulti) return currentItem();
  const QList<QTreeWidgetItem*> selected = selectedItems();
  return selected.isEmpty() ? nullptr : selected.front();
}

// NoUpdate moves the current item and leaves the selection as it is; null clears the current item.
void CTreeCtrlEx::SetCaret(QTreeWidgetItem* item) {
  selectionModel()->setCurrentIndex(item ? indexFromItem(item) : QModelIndex(), QItemSelectionModel::NoUpdate);
}

// --- walks -------------------------------------------------------------------------------

QTreeWidgetItem* CTreeCtrlEx::NextSibling(QTreeWidgetItem* item) const {
  QTreeWidgetItem* parent = item->parent();
  const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  // Past the last sibling both lookups return null, which is what makes the walks climb to the
  // parent.
  return parent ? parent->child(index + 1) : topLevelItem(index + 1);
}

// Goes through the whole tree, parents before children, whether expanded or not. After a last
// child it climbs until an ancestor has a next sibling; null means the end.
QTreeWidgetItem* CTreeCtrlEx::NextInTree(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  if (item->childCount() > 0) return item->child(0);
  for (; item; item = item->parent())
    if (QTreeWidgetItem* next = NextSibling(item)) return next;
  return nullptr;
}

// Same order as NextInTree, but children of a collapsed item are passed over. The start item must
// itself be visible, or the walk begins among hidden siblings.
QTreeWidgetItem* CTreeCtrlEx::NextVisible(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  if (item->isExpanded() && item->childCount() > 0) return item->child(0);
  for (; item; item = item->parent())
    if (QTreeWidgetItem* next = NextSibling(item)) return next;
  return nullptr;
}

QTreeWidgetItem* CTreeCtrlEx::PreviousVisible(QTreeWidgetItem* item) const {
  if (!item) return nullptr;
  QTreeWidgetItem* parent = item->parent();
  const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
  // The first child is preceded by its parent; for the first top-level item that parent is null,
  // so the walk ends.
  if (index == 0) return parent;
  QTreeWidgetItem* previous = parent ? parent->child(index - 1) : topLevelItem(index - 1);
  // The last visible item below the previous sibling.
  while (previous->isExpanded() && previous->childCount() > 0) previous = previous->child(previous->childCount() - 1);
  return previous;
}

// --- selection -----------------------------------------------------------------------------

int CTreeCtrlEx::CountSelected() const {
  int count = 0;
  for (QTreeWidgetItem* item = FirstSelected(); item; item = NextSelected(item)) ++count;
  return count;
}

// In an empty tree NextSelected gets null and returns null.
QTreeWidgetItem* CTreeCtrlEx::FirstSelected() const {
  QTreeWidgetItem* item = FirstVisible();
  return item && item->isSelected() ? item : NextSelected(item);
}

QTreeWidgetItem* CTreeCtrlEx::NextSelected(QTreeWidgetItem* item) const {
  for (item = NextVisible(item); item; item = NextVisible(item))
    if (item->isSelected()) return item;
  return nullptr;
}

// Reaches visible items only, which suffices as long as OnCollapsed clears the selection below
// each collapsed item.
void CTreeCtrlEx::DeselectAll() {
  for (QTreeWidgetItem* item = FirstVisible(); item; item = NextVisible(item))
    if (item->isSelected()) item->setSelected(false);
}

bool CTreeCtrlEx::SelectRange(QTreeWidgetItem* anchor, QTreeWidgetItem* target) {
  // Finds whichever end comes first from the top, so the range works in both directions. With
  // visible items a to e, anchor c and target a, first is a and last is c: a, b and c are
  // selected, d and e deselected. If neither end is visible, nothing has changed yet.
  QTreeWidgetItem* first = FirstVisible();
  while (first && first != anchor && first != target) first = NextVisible(first);
  if (!first) return false;
  SetCaret(target);
  QTreeWidgetItem* last = first == anchor ? target : anchor;
  bool inside = false, done = false;
  for (QTreeWidgetItem* item = FirstVisible(); item; item = NextVisible(item)) {
    if (!done && item == first) inside = true;
    if (item->isSelected() != inside) item->setSelected(inside);
    // Tested after the item was selected, so the last item belongs to the range, and equal ends
    // select exactly one item.
    if (inside && item == last) {
      inside = false;
      done = true;
    }
  }
  return true;
}

void CTreeCtrlEx::SelectOnClick(QTreeWidgetItem* item, Qt::KeyboardModifiers keys) {
  if (!item) return;
  QTreeWidgetItem* caret = currentItem();
  if (keys & Qt::ShiftModifier) {
    // An existing anchor stays, so repeated Shift clicks all measure from the same item; without
    // one the old caret serves.
    if (!Anchor()) m_anchor = caret ? QPersistentModelIndex(indexFromItem(caret)) : QPersistentModelIndex();
    if (!SelectRange(Anchor(), item)) SelectRange(item, item);
  } else if (keys & Qt::ControlModifier) {
    // Moving the caret never drops the selection of the old one.
    const bool wasSelected = item->isSelected();
    // Switching an item off leaves the caret where it was; only switching one on moves it.
    if (!wasSelected) SetCaret(item);
    item->setSelected(!wasSelected);
    if (!Anchor()) m_anchor = indexFromItem(item);
  } else {
    MoveSelection(item);
  }
}

// The target must not be null. It also becomes the anchor, so the next Shift range starts here.
void CTreeCtrlEx::MoveSelection(QTreeWidgetItem* target) {
  DeselectAll();
  SetCaret(target);
  target->setSelected(true);
  m_anchor = indexFromItem(target);
}

void CTreeCtrlEx::OnCollapsed(QTreeWidgetItem* item) {
  QTreeWidgetItem* caret = currentItem();
  bool caretInside = false;
  // An explicit stack replaces recursion, so deep nesting costs heap and not call stack.
  // Descendants of items collapsed earlier are visited too.
  std::vector<QTreeWidgetItem*> below;
  for (int i = item->childCount(); i-- > 0;) below.push_back(item->child(i));
  while (!below.empty()) {
    QTreeWidgetItem* descendant = below.back();
    below.pop_back();
    caretInside = caretInside || descendant == caret;
    if (descendant->isSelected()) descendant->setSelected(false);
    for (int i = descendant->childCount(); i-- > 0;) below.push_back(descendant->child(i));
  }
  // A hidden caret gives way to the collapsed item.
  if (caretInside) {
    // With single selection setCurrentItem also selects the item; with multiple selection only the
    // caret moves, and the collapsed item's own selection is left alone.
    if (m_bMulti)
      SetCaret(item);
    else
      setCurrentItem(item);
  }
}

// --- mouse and keys ----------------------------------------------------------------------------

QTreeWidgetItem* CTreeCtrlEx::ItemOnLabel(QPoint point) const {
  QTreeWidgetItem* item = itemAt(point);
  // itemAt answers for the indentation as well, while visualItemRect leaves it out; a press on the
  // branch sign therefore counts as no item.
  return item && visualItemRect(item).contains(point) ? item : nullptr;
}

void CTreeCtrlEx::mousePressEvent(QMouseEvent* event) {
  if (!m_bMulti) {
    QTreeWidget::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = ItemOnLabel(point);
  if (event->button() == Qt::RightButton) {
    // Two or more selected items stay selected, wherever the right button goes down; otherwise the
    // clicked item is selected alone.
    if (item && CountSelected() < 2) MoveSelection(item);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Qt::KeyboardModifiers keys = event->modifiers();
  // A plain press on the caret may start label editing. It waits for the double-click interval so
  // that a double click can cancel it first.
  if (!(keys & (Qt::ShiftModifier | Qt::ControlModifier)) && m_bEditLabels && item && item == currentItem()) {
    DeselectAll();
    SetCaret(item);
    item->setSelected(true);
    m_bLabelEditPending = true;
    m_labelTimer.start(QApplication::doubleClickInterval());
    return;
  }
  // Clearing the flag is enough to cancel: a timer still running finds it false in OnLabelTimer.
  m_bLabelEditPending = false;
  if (!item) {
    // The branch sign expands and collapses; elsewhere nothing happens.
    QTreeWidget::mousePressEvent(event);
    return;
  }
  setFocus(Qt::MouseFocusReason);
  m_pressed = indexFromItem(item);
  m_pressPoint = point;
  // Acting at once on a selected item would reduce a group to one item before a drag could begin,
  // so the release decides.
  m_bSelectPending = item->isSelected();
  if (!m_bSelectPending) SelectOnClick(item, keys);
}

void CTreeCtrlEx::mouseReleaseEvent(QMouseEvent* event) {
  if (m_bMulti) {
    // Uses the modifiers held at the release. If the pressed item has been removed meanwhile,
    // ItemOf gives null and SelectOnClick does nothing.
    if (m_bSelectPending) SelectOnClick(ItemOf(m_pressed), event->modifiers());
    m_bSelectPending = false;
    m_pressed = QPersistentModelIndex();
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void CTreeCtrlEx::mouseMoveEvent(QMouseEvent* event) {
  if (m_bMulti && m_pressed.isValid()) {
    const QPoint moved = event->position().toPoint() - m_pressPoint;
    // A drag begins: the press decides nothing more.
    if (std::abs(moved.x()) > QApplication::startDragDistance() ||
        std::abs(moved.y()) > QApplication::startDragDistance()) {
      m_bSelectPending = false;
      m_pressed = QPersistentModelIndex();
    }
  }
  if (!m_bMulti) QTreeWidget::mouseMoveEvent(event);
}

void CTreeCtrlEx::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_bMulti) {
    QTreeWidget::mouseDoubleClickEvent(event);
    return;
  }
  m_bLabelEditPending = false;
  m_labelTimer.stop();
  if (QTreeWidgetItem* item = ItemOnLabel(event->position().toPoint()); item && item->childCount() > 0)
    item->setExpanded(!item->isExpanded());
}

void CTreeCtrlEx::OnLabelTimer() {
  if (!m_bLabelEditPending) return;
  m_bLabelEditPending = false;
  if (QTreeWidgetItem* caret = currentItem()) {
    // The editable flag is added just before editing, since editItem opens no editor on an item
    // without it.
    caret->setFlags(caret->flags() | Qt::ItemIsEditable);
    editItem(caret);
  }
}

void CTreeCtrlEx::keyPressEvent(QKeyEvent* event) {
  if (!m_bMulti) {
    QTreeWidget::keyPressEvent(event);
    return;
  }
  const int key = event->key();
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  QTreeWidgetItem* caret = currentItem();
  // Without a current item the keys start from the first visible one; in an empty tree it stays
  // null, and the arrow keys find no target.
  if (!caret) caret = FirstVisible();
  if (!Anchor() && caret) m_anchor = indexFromItem(caret);
  if (key == Qt::Key_Up || key == Qt::Key_Down) {
    QTreeWidgetItem* target = key == Qt::Key_Up ? PreviousVisible(caret) : NextVisible(caret);
    if (!target) return;
    if (shift)
      SelectRange(Anchor(), target);
    else
      MoveSelection(target);
    scrollToItem(target);
    return;
  }
  // Everything else moves the caret as the tree does; a move selects the
  // new caret alone, or with Shift and the page keys the range to it.
  QTreeWidget::keyPressEvent(event);
  QTreeWidgetItem* moved = currentItem();
  // A key that left the caret in place, such as one that expands an item, must not reduce the
  // selection to that item.
  if (!moved || moved == caret) return;
  if (shift && (key == Qt::Key_PageUp || key == Qt::Key_PageDown))
    SelectRange(Anchor(), moved);
  else
    MoveSelection(moved);
}

}  // namespace dialogs
