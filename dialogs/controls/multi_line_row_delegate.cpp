/*
 * Paints one cell as word-wrapped black text on a white or yellow ground and inverts the cell when
 * it is selected.
 */
#include "dialogs/controls/multi_line_row_delegate.h"

#include <QPainter>

namespace dialogs {

void CMultiLineRowDelegate::paint(QPainter* pPainter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
  const QRect rect = option.rect;
  const bool bSelected = option.state.testFlag(QStyle::State_Selected);
  pPainter->save();
  pPainter->fillRect(rect, bSelected ? QColor(255, 255, 0) : QColor(Qt::white));
  pPainter->setFont(m_lineFont);
  pPainter->setPen(Qt::black);
  pPainter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, index.data(Qt::DisplayRole).toString());
  if (bSelected) {
    // Widgets paint into raster images, which invert.
    pPainter->setCompositionMode(QPainter::RasterOp_NotDestination);
    // The brush colour has no effect: each pixel is inverted, so (255, 255, 0) becomes (0, 0, 255)
    // and black becomes white.
    pPainter->fillRect(rect, Qt::black);
  }
  pPainter->restore();
}

}  // namespace dialogs
