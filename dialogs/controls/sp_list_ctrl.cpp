#include "dialogs/controls/sp_list_ctrl.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <optional>

#include "dialogs/controls/table_rows.h"
#include "dialogs/controls/item_transfer_lock.h"
#include "dialogs/controls/multi_line_row_delegate.h"
#include "dialogs/controls/value_text.h"
#include "items/table/shell_table.h"

namespace dialogs {

namespace {

constexpr uint32_t kStyleSingleSelection = 0x4;
constexpr uint32_t kStyleNoHeader = 0x4000;
constexpr uint32_t kStyleNoSortHeader = 0x8000;
constexpr int kHeaderMargin = 16;  // pixels beside a header's text, and beside a fitted cell's
constexpr int kValueListMargin = 16;  // more for the drop-down arrow of a choice column
// A column without a WIDTH widens to its widest cell up to this many
// average characters.
constexpr int kFittedCharsLimit = 40;

// The field attribute's text, empty when it is not set.
std::wstring Attribute(const CShellTable& table, int32_t field, std::wstring_view name) {
  std::wstring text;
  table.GetFieldAttribute(field, name, text);
  return text;
}

// Writes the edited cells into the table rows of the entries they show.
void WriteEdits(CShellTable& table, const std::vector<SListColumn>& columns, const std::vector<SCellEdit>& edits) {
  for (const SCellEdit& edit : edits) {
    int32_t row = 0;
    // An edit its field refuses leaves the cell as it was, which the list
    // shows again at its next transfer: the user sees it was not taken.
    if (edit.m_nColumn < static_cast<int>(columns.size()) && table.EntryToRow(row, edit.m_nRow))
      (void)table.SetCellText(row, columns[static_cast<size_t>(edit.m_nColumn)].m_nField, edit.m_strText, nullptr);
  }
}

}  // namespace

CSPListCtrl::CSPListCtrl(IControlHost& host, int windowId, std::wstring variable, std::wstring tableName,
                         uint32_t listFlags, int rowsPerRow, uint32_t style)
    : CSPCtrl(host, windowId, std::move(variable)),
      m_strTable(std::move(tableName)),
      m_nListFlags(listFlags),
      m_nRowsPerRow(std::clamp(rowsPerRow, 0, 100)),
      m_bMultiple(!(style & kStyleSingleSelection)) {
  setModel(&m_model);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(m_bMultiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Tab leaves the list for the dialog's next control; it never walks the cells.
  setTabKeyNavigation(false);
  viewport()->setMouseTracking(true);  // for the cell tips
  setShowGrid(listFlags & list_flag::kGridLines);
  setWordWrap(m_nRowsPerRow > 1);
  // Scroll bars only on a list whose rows or columns do not fit.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Every row is as high as the others: painting and scrolling then cost
  // the visible rows only.
  QHeaderView* pRows = verticalHeader();
  pRows->hide();
  pRows->setSectionResizeMode(QHeaderView::Fixed);
  pRows->setDefaultSectionSize(RowHeight());
  QHeaderView* pHeader = horizontalHeader();
  pHeader->setVisible(!(style & kStyleNoHeader));
  pHeader->setSectionsClickable(!(style & kStyleNoSortHeader));
  pHeader->setHighlightSections(false);
  pHeader->setStretchLastSection(false);
  connect(pHeader, &QHeaderView::sectionClicked, this, [this](int column) {
    m_nSortColumn = column;
    Notify(kNotifyUpdate);
  });
  // A scroll bar's action (a click, a drag, the wheel) comes before its
  // scrolling.
  for (QScrollBar* pBar : {verticalScrollBar(), horizontalScrollBar()})
    connect(pBar, &QAbstractSlider::actionTriggered, this, [this] { TakeFocusToScroll(); });
}

int CSPListCtrl::RowHeight() const { return fontMetrics().height() + 4; }

void CSPListCtrl::SetRowFont() {
  m_bRowFontMade = true;
  if (m_nRowsPerRow <= 1) return;
  // The dialog's font is the list's by now.
  const QFont normal = font();
  QFont enlarged = normal;
  enlarged.setPixelSize(static_cast<int>(QFontInfo(normal).pixelSize() * m_nRowsPerRow * 1.1));
  m_lineFont = normal;
  m_lineFont.setPixelSize(std::max(1, enlarged.pixelSize() / m_nRowsPerRow));
  QFont header = normal;
  header.setResolveMask(QFont::AllPropertiesResolved);  // not the list's, once that is enlarged
  horizontalHeader()->setFont(header);
  setFont(enlarged);
  verticalHeader()->setDefaultSectionSize(RowHeight());
  setItemDelegate(new CMultiLineRowDelegate(m_lineFont, this));
}

QFont CSPListCtrl::LineFont() const { return m_nRowsPerRow > 1 && m_bRowFontMade ? m_lineFont : font(); }

int CSPListCtrl::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))); }

bool CSPListCtrl::IsColumnEditable(int column) const {
  const SListColumn* pColumn = m_model.Column(column);
  return pColumn && pColumn->m_bEditable;
}

bool CSPListCtrl::RecordCellEdit(int row, int column, std::wstring text) {
  return m_model.RecordEdit(row, column, std::move(text));
}

QRect CSPListCtrl::GetCellRect(int row, int column) const {
  if (row < 0 || row >= m_model.RowCount() || !m_model.Column(column)) return {};
  return visualRect(m_model.index(row, column));
}

// --- transfers ----------------------------------------------------------------------

int CSPListCtrl::Put() {
  if (!m_bRowFontMade && IsLive()) SetRowFont();
  if (GetVariable().empty() || m_strTable.empty() || !IsLive()) return kItemLocked;
  CShellTable* pTable = FindOwnerTable(Host(), m_strTable);
  if (!pTable) return kItemLocked;
  const CItemTransferLock lock(*pTable, Host().OwnerLock());
  if (!lock.IsHeld()) return kItemLocked;
  // Edits reach the table before anything is loaded over them.
  WriteEdits(*pTable, m_model.Columns(), m_model.TakePendingEdits());
  Load(*pTable, pTable->GetAndClearChangeFlags(0));
  viewport()->update();
  return 0;
}

void CSPListCtrl::Load(CShellTable& table, uint32_t changes) {
  const bool bRebuild = !m_bColumnsMade || m_model.ColumnCount() < 1 || (changes & CShellTable::kChangedFields);
  // A view that changed its entries (a ranged table) shows other rows even
  // when only tags changed.
  const bool bReload = changes > CShellTable::kChangedRows || bRebuild || m_nSortColumn >= 0 ||
                       table.GetEntryCount() != m_model.RowCount();
  if (bReload) {
    std::vector<SListColumn> columns = bRebuild ? ReadColumns(table) : m_model.Columns();
    m_bColumnsMade = true;
    if (m_nSortColumn >= 0) {
      SortPending(table, columns);
      // The sort's own changes are shown by this load.
      changes |= table.GetAndClearChangeFlags(0);
    }
    const int nRows = table.GetEntryCount();
    m_model.BeginLoad(std::move(columns), nRows);
    std::vector<int32_t> fields;
    for (const SListColumn& column : m_model.Columns()) fields.push_back(column.m_nField);
    table.ReadEntryCells(fields, [this](const STableCell& cell) { m_model.AppendCell(cell); });
    m_model.EndLoad();
    FitWidths((m_nListFlags & list_flag::kFitWidths) != 0);
  }
  const bool bCentre = m_nListFlags & list_flag::kCentre;
  if (m_bMultiple) {
    if (bReload || (changes & CShellTable::kChangedRows)) SelectTaggedRows(table);
  } else if (bReload || bCentre) {
    const auto value = ReadVariable(GetVariable());
    const auto n = value ? ParseIndex(*value) : std::nullopt;
    if (n && *n >= 0 && *n < m_model.RowCount())
      SelectRow(*n, bCentre);
    else if (bReload)
      SelectRow(0, false);
  }
}

std::vector<SListColumn> CSPListCtrl::ReadColumns(const CShellTable& table) const {
  std::vector<SListColumn> columns;
  const QFontMetrics metrics = horizontalHeader()->fontMetrics();
  const int charWidth = CharWidth();
  const int nFields = table.GetFieldCount(false);
  for (int32_t field = 0; field < nFields; ++field) {
    if (!table.IsFieldVisible(field)) continue;
    SListColumn column;
    double width = 0;
    bool bAlign = false, bSortMark = false, bMultiRow = false;
    table.GetColumnInfo(field, column.m_strHeader, width, bAlign, column.m_bSortable, bSortMark, column.m_bEditable,
                        bMultiRow);
    column.m_nField = field;
    column.m_format = table.GetCellFormat(field);
    column.m_nLines = bMultiRow && m_nRowsPerRow > 1 ? m_nRowsPerRow : 1;
    column.m_bAlignRight = field > 0 && bAlign;
    column.m_bHasValueTable = table.HasFieldValueTable(field);
    column.m_bKeepUserDefault = Attribute(table, field, L"VUSERDEFAULT") == L"1";
    const std::wstring valueTable = Attribute(table, field, L"VTABLE");
    if (column.m_bEditable && !valueTable.empty() && valueTable != L"*") {
      column.m_bChoiceEditable = Attribute(table, field, L"VONLY") == L"0";
      column.m_bDefaultChoice = Attribute(table, field, L"VDEFAULT") == L"1";
      if (CShellTable* pValues = FindOwnerTable(Host(), valueTable)) {
        const CItemTransferLock lock(*pValues, Host().OwnerLock());
        if (lock.IsHeld()) {
          const std::wstring valueField = Attribute(table, field, L"VFIELD");
          int32_t slot = valueField.empty() || valueField == L"*" ? -1 : pValues->FindField(valueField);
          if (slot < 0) slot = 0;
          std::wstring value;
          for (int32_t row = 0; row < pValues->GetEntryCount(); ++row)
            if (pValues->GetCellText(row, slot, value) && !value.empty()) column.m_values.push_back(value);
        }
      }
    }
    const int headerWidth = metrics.horizontalAdvance(QString::fromStdWString(column.m_strHeader)) + kHeaderMargin;
    column.m_bWidthGiven = width > 0;
    column.m_dWidth = width;
    column.m_nWidth = std::max(headerWidth, static_cast<int>(std::lround(charWidth * width)));
    columns.push_back(std::move(column));
  }
  return columns;
}

void CSPListCtrl::SortPending(CShellTable& table, const std::vector<SListColumn>& columns) {
  const SListColumn* pColumn =
      m_nSortColumn < static_cast<int>(columns.size()) ? &columns[static_cast<size_t>(m_nSortColumn)] : nullptr;
  if (pColumn && pColumn->m_bSortable) {
    std::wstring header;
    double width = 0;
    bool bAlign = false, bSortable = false, bDescending = false, bEditable = false, bMultiRow = false;
    table.GetColumnInfo(pColumn->m_nField, header, width, bAlign, bSortable, bDescending, bEditable, bMultiRow);
    const int nDescending = bDescending ? 0 : 1;
    if (m_nSortColumn == m_nLastSortColumn)
      table.Sort(0, nullptr, nullptr, false);
    else
      table.Sort(1, &pColumn->m_nField, &nDescending, false);
    table.SetColumnInfo(pColumn->m_nField, -1, nDescending, bEditable);
  }
  m_nLastSortColumn = std::exchange(m_nSortColumn, -1);
}

void CSPListCtrl::FitWidths(bool bFitAll) {
  const QFontMetrics metrics = fontMetrics();
  const QFontMetrics headerMetrics = horizontalHeader()->fontMetrics();
  const int limit = metrics.averageCharWidth() * kFittedCharsLimit;
  for (int c = 0; c < m_model.ColumnCount(); ++c) {
    const SListColumn& column = m_model.Columns()[static_cast<size_t>(c)];
    if (!bFitAll && column.m_bWidthGiven) {
      setColumnWidth(c, column.m_nWidth);
      continue;
    }
    int widest = 0;
    for (int r = 0; r < m_model.RowCount(); ++r)
      widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(m_model.CellText(r, c))));
    widest += kHeaderMargin + (column.m_bHasValueTable ? kValueListMargin : 0);
    widest /= std::max(1, column.m_nLines);
    const int header = headerMetrics.horizontalAdvance(QString::fromStdWString(column.m_strHeader)) + kHeaderMargin;
    // Fitting all (the list's option) follows the cells; a column without
    // a WIDTH follows them up to the limit.
    setColumnWidth(c, std::max(header, bFitAll ? widest : std::min(widest, limit)));
  }
}

void CSPListCtrl::SelectRow(int row, bool centre) {
  if (row < 0 || row >= m_model.RowCount()) return;
  if (centre) CentreRow(row);
  const QModelIndex index = m_model.index(row, 0);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CSPListCtrl::CentreRow(int row) {
  updateGeometries();  // the scroll range of rows loaded just now
  const int nRowHeight = std::max(1, verticalHeader()->defaultSectionSize());
  const int nPerPage = viewport()->height() / nRowHeight;
  // A row within the first half page stays where it is.
  if (row < nPerPage * 0.5) return;
  const int nTop = row - nPerPage / 2;
  verticalScrollBar()->setValue(verticalScrollMode() == ScrollPerItem ? nTop : nTop * nRowHeight);
}

void CSPListCtrl::SelectTaggedRows(const CShellTable& table) {
  QItemSelection selection;
  const int last = m_model.ColumnCount() - 1;
  int first = -1, n = 0, firstTagged = -1;
  for (int32_t row = -1; n < m_model.RowCount() && table.NextEntry(row); ++n) {
    const bool bTagged = table.IsRowTagged(row);
    if (bTagged && first < 0) first = n;
    if (!bTagged && first >= 0) {
      selection.select(m_model.index(first, 0), m_model.index(n - 1, last));
      first = -1;
    }
    if (bTagged && firstTagged < 0) firstTagged = n;
  }
  if (first >= 0) selection.select(m_model.index(first, 0), m_model.index(n - 1, last));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (firstTagged >= 0) {
    if (m_nListFlags & list_flag::kCentre) CentreRow(firstTagged);
    selectionModel()->setCurrentIndex(m_model.index(firstTagged, 0), QItemSelectionModel::NoUpdate);
  } else if (m_model.RowCount() > 0 && !currentIndex().isValid()) {
    selectionModel()->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::NoUpdate);
  }
}

std::vector<bool> CSPListCtrl::SelectedRows() const {
  std::vector<bool> selected(static_cast<size_t>(m_model.RowCount()));
  for (const QItemSelectionRange& range : selectionModel()->selection())
    for (int r = range.top(); r <= range.bottom(); ++r) selected[static_cast<size_t>(r)] = true;
  return selected;
}

int CSPListCtrl::Get() {
  if (GetVariable().empty() || m_strTable.empty() || !IsLive()) return kItemLocked;
  CShellTable* pTable = FindOwnerTable(Host(), m_strTable);
  if (!pTable) return kItemLocked;
  const CItemTransferLock lock(*pTable, Host().OwnerLock());
  if (!lock.IsHeld()) return kItemLocked;
  const std::vector<bool> selected = SelectedRows();
  WriteTableTags(*pTable, Host().OwnerLock(), selected);
  // Exactly the edited cells, before a pending sort loads the table again.
  WriteEdits(*pTable, m_model.Columns(), m_model.TakePendingEdits());
  if (m_nSortColumn >= 0) Load(*pTable, pTable->GetAndClearChangeFlags(0));
  if (m_bMultiple) {
    WriteVariable(std::to_wstring(std::count(selected.begin(), selected.end(), true)));
  } else {
    // The row selected now (a sort made above reselected by the variable);
    // none selected writes 0.
    const std::vector<bool> now = SelectedRows();
    const auto first = std::find(now.begin(), now.end(), true);
    WriteVariable(std::to_wstring(first == now.end() ? 0 : first - now.begin()));
  }
  const double charWidth = CharWidth();
  for (int c = 0; c < m_model.ColumnCount(); ++c) {
    const SListColumn& column = m_model.Columns()[static_cast<size_t>(c)];
    // A column the user left as its WIDTH made it keeps that WIDTH: the
    // way back through the font's pixels would round it to the font.
    const bool bKept = column.m_bWidthGiven && columnWidth(c) == column.m_nWidth;
    pTable->SetColumnInfo(column.m_nField, bKept ? column.m_dWidth : columnWidth(c) / charWidth, -1,
                          column.m_bEditable);
  }
  return 0;
}

// --- what the user does -------------------------------------------------------------

void CSPListCtrl::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && !std::exchange(m_bDoubleClicked, false)) Notify(kNotifyUpdate);
}

void CSPListCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  if (event->button() != Qt::LeftButton) return;
  m_bDoubleClicked = true;
  Notify(kNotifyCommand);
}

void CSPListCtrl::keyPressEvent(QKeyEvent* event) {
  QTableView::keyPressEvent(event);
  if (event->key() != Qt::Key_Shift && event->key() != Qt::Key_Control) Notify(kNotifyUpdate);
}

}  // namespace dialogs
