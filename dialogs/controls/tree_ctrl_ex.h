#pragma once

#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>
#include <QTreeWidget>

namespace dialogs {

// A tree view with the multiple selection of script dialogs, in place of
// Qt's: a plain click selects the item alone, Ctrl toggles it, Shift (also
// with the arrow and page keys) selects the visible range from the anchor,
// a click on a selected item is decided at button-up, collapsing an item
// deselects everything below it, and a click on the caret's label starts
// label editing after the double-click time (when labels are editable).
// Only visible items (all ancestors expanded) take part, in display order.
// A single-selection tree keeps Qt's own mouse and keys.
class CTreeCtrlEx : public QTreeWidget {
 public:
  explicit CTreeCtrlEx(bool multiSelection);

  bool IsMultiSelection() const { return m_bMulti; }
  void SetEditLabels(bool editable) { m_bEditLabels = editable; }

  // The item the keys move from; in a single-selection tree the selected one.
  QTreeWidgetItem* Caret() const;
  // Makes the item the caret without changing any selection.
  void SetCaret(QTreeWidgetItem* item);
  QTreeWidgetItem* Anchor() const { return ItemOf(m_anchor); }

  int CountSelected() const;
  // The selected visible items in display order; null after the last.
  QTreeWidgetItem* FirstSelected() const;
  QTreeWidgetItem* NextSelected(QTreeWidgetItem* item) const;
  void DeselectAll();
  // Selects the visible items from the anchor to the target (the target
  // alone when the anchor is hidden: from it to the last one) and deselects
  // the other visible ones; the target becomes the caret. False when
  // neither is visible.
  bool SelectRange(QTreeWidgetItem* anchor, QTreeWidgetItem* target);
  // A click on the item with these keys held.
  void SelectOnClick(QTreeWidgetItem* item, Qt::KeyboardModifiers keys);

  QTreeWidgetItem* FirstVisible() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
  QTreeWidgetItem* NextVisible(QTreeWidgetItem* item) const;
  QTreeWidgetItem* PreviousVisible(QTreeWidgetItem* item) const;
  // The next item in full tree order: the first child, else the next
  // sibling, else the next sibling of the nearest ancestor that has one.
  QTreeWidgetItem* NextInTree(QTreeWidgetItem* item) const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The item whose text (not its branch or indentation) is under the point.
  QTreeWidgetItem* ItemOnLabel(QPoint point) const;

 private:
  QTreeWidgetItem* ItemOf(const QPersistentModelIndex& index) const;
  QTreeWidgetItem* NextSibling(QTreeWidgetItem* item) const;
  void MoveSelection(QTreeWidgetItem* target);
  void OnCollapsed(QTreeWidgetItem* item);
  void OnLabelTimer();

  const bool m_bMulti;
  bool m_bEditLabels = false;
  bool m_bSelectPending = false;
  bool m_bLabelEditPending = false;
  QPoint m_pressPoint;
  QPersistentModelIndex m_pressed;
  QPersistentModelIndex m_anchor;
  QTimer m_labelTimer;
};

}  // namespace dialogs
