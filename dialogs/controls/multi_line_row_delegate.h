#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace dialogs {

// Draws the cells of a list whose rows are several text lines high: the
// text wrapped in the cell with the font of one line, on white, or for a
// selected row on yellow that is then inverted (blue, with light text).
class CMultiLineRowDelegate final : public QStyledItemDelegate {
 public:
  CMultiLineRowDelegate(QFont lineFont, QObject* pParent) : QStyledItemDelegate(pParent), m_lineFont(lineFont) {}

  void paint(QPainter* pPainter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QFont m_lineFont;
};

}  // namespace dialogs
