// The list view's interactive side: cell editors and cell tips.
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include "dialogs/controls/cell_tip_placement.h"
#include "dialogs/controls/sp_list_ctrl.h"
#include "shell/core/return_codes.h"

namespace dialogs {

namespace {

platform::Rect ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

platform::Font FontOf(const QFont& font) {
  platform::Font f;
  f.face = font.family().toStdWString();
  f.height = font.pointSizeF() > 0 ? static_cast<int>(font.pointSizeF() * 10) : -font.pixelSize();
  f.weight = font.bold() ? 700 : 400;
  f.italic = font.italic();
  return f;
}

}  // namespace

const platform::ToolTipWindow* CSPListCtrl::CellTip() const {
  return m_pTip && m_pTip->isVisible() ? m_pTip.get() : nullptr;
}

// --- editing ----------------------------------------------------------------------

int CSPListCtrl::StartEdit(int column, int row) {
  if (column < 0 || column >= m_model.ColumnCount()) return rc::kTableColumnOutOfBounds;
  if (row < 0 || row >= m_model.RowCount()) return rc::kTableRowOutOfBounds;
  if (!IsColumnEditable(column)) return rc::kFieldNotEditable;
  m_cellEditing.End(CellEditEnd::kCancel);
  selectionModel()->setCurrentIndex(m_model.index(row, column), QItemSelectionModel::NoUpdate);
  OpenCell(row, column);
  return 0;
}

bool CSPListCtrl::OpenCell(int row, int column) {
  const SListColumn* pColumn = GetColumn(column);
  if (!pColumn || !CanEditCells()) return false;
  DestroyCellTip();
  // A default the editor starts with shows in the list at once.
  const std::wstring start = GetStartingText(row, column);
  if (start != TrimTrailingBlanks(GetCellText(row, column))) RecordCellEdit(row, column, start);
  const uint32_t nKeys = m_nListFlags & list_flag::kKeyClasses;
  if (pColumn->m_values.empty()) return m_cellEditing.OpenText(row, column, start, nKeys);
  const std::wstring choice = QString::fromStdWString(start).trimmed().toStdWString();
  return m_cellEditing.OpenChoice(row, column, pColumn->m_values, pColumn->m_bChoiceEditable, choice, nKeys);
}

void CSPListCtrl::OnCellEditEnded(int row, int column, const std::optional<std::wstring>& text, CellEditEnd how) {
  if (!text) {
    Host().OnCellEditNotify(CellEditCode(how), CellCancelledText(GetId(), row, column));
    return;
  }
  // The old text as the editor had it, without the blanks a field's
  // format may add. Only a changed cell is written back: an unchanged one
  // keeps the table's own value, not its shown (formatted) text.
  const std::wstring old = TrimTrailingBlanks(GetCellText(row, column));
  if (*text != old)
    RecordCellEdit(row, column, *text);
  else
    m_model.KeepUserDefault(column, *text);
  Host().OnCellEditNotify(CellEditCode(how), CellEditedText(GetId(), row, column, *text, old));
}

void CSPListCtrl::mousePressEvent(QMouseEvent* event) {
  DestroyCellTip();
  const QModelIndex cell = indexAt(event->position().toPoint());
  // A second click on an editable cell of the focused row opens it.
  if (event->button() == Qt::LeftButton && cell.isValid() && IsColumnEditable(cell.column()) && !IsEditing() &&
      currentIndex().isValid() && currentIndex().row() == cell.row()) {
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    if (OpenCell(cell.row(), cell.column())) return;
  }
  QTableView::mousePressEvent(event);
}

void CSPListCtrl::TakeFocusToScroll() {
  if (IsEditing())
    m_cellEditing.End(CellEditEnd::kNormal);  // which gives the list the focus
  else if (window()->focusWidget() != this)
    setFocus(Qt::OtherFocusReason);
}

void CSPListCtrl::scrollContentsBy(int dx, int dy) {
  m_cellEditing.End(CellEditEnd::kNormal);
  QTableView::scrollContentsBy(dx, dy);
}

// --- tips -------------------------------------------------------------------------

void CSPListCtrl::mouseMoveEvent(QMouseEvent* event) {
  ShowCellTip(event->position().toPoint());
  QTableView::mouseMoveEvent(event);
}

bool CSPListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Leave) DestroyCellTip();
  return QTableView::viewportEvent(event);
}

void CSPListCtrl::DestroyCellTip() { m_pTip.reset(); }

void CSPListCtrl::ShowCellTip(QPoint at) {
  const QModelIndex cell = indexAt(at);
  if (!cell.isValid()) {
    DestroyCellTip();
    return;
  }
  const int nRow = cell.row(), nColumn = cell.column();
  if (IsEditing() || (CellTip() && nRow == m_nTipRow && nColumn == m_nTipColumn)) return;
  m_nTipRow = nRow;
  m_nTipColumn = nColumn;
  const std::wstring text = TrimTrailingBlanks(GetCellText(nRow, nColumn));
  const QRect rect = GetCellRect(nRow, nColumn);
  if (text.empty() || rect.width() < CCellEditing::kNarrowestColumn) return;
  // The text fits when, wrapped in the cell's width (in the font the cells
  // are drawn with), it is no higher than the cell and its first word (in
  // the list's font) is no wider.
  const QFontMetrics metrics(font());
  const QString qText = QString::fromStdWString(text);
  const int nMargin = nColumn > 0 && RowsPerRow() > 1 ? 12 : 6;
  const int nFirstWord = metrics.horizontalAdvance(QString::fromStdWString(text.substr(0, text.find_first_of(L" \t"))));
  const int nHeight =
      QFontMetrics(LineFont()).boundingRect(QRect(0, 0, rect.width(), 0), Qt::TextWordWrap, qText).height();
  if (nHeight <= rect.height() && nFirstWord + nMargin <= rect.width()) {
    DestroyCellTip();
    return;
  }
  if (!m_pTip) {
    m_pTip = std::make_unique<platform::ToolTipWindow>(this, FontOf(font()));
    m_pTip->SetWordWrap(true, false);
    m_pTip->SetMargins(2, 0);
  }
  if (m_pTip->GetText() != text) m_pTip->SetText(text);
  const int nWhole = metrics.horizontalAdvance(qText);
  if (nWhole < columnWidth(nColumn) && nWhole < width()) {
    m_pTip->hide();
    return;
  }
  const QPoint topLeft = viewport()->mapToGlobal(rect.topLeft());
  const platform::Size size = m_pTip->CalcSize(ToRect(QRect(topLeft, rect.size())));
  const QScreen* pScreen = QGuiApplication::screenAt(topLeft);
  if (!pScreen) pScreen = screen();
  const QRect desktop = pScreen->virtualGeometry();
  const STipMonitor monitor{ToRect(pScreen->geometry()), ToRect(pScreen->availableGeometry()),
                            desktop.left() + desktop.width()};
  const platform::Rect placed = PlaceCellTip({topLeft.x(), topLeft.y()}, size, monitor);
  m_pTip->setGeometry(placed.left, placed.top, placed.Width(), placed.Height());
  m_pTip->show();
  m_pTip->update();
}

}  // namespace dialogs
