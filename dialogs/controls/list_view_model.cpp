/*
 * Holds a list's cells in a packed form and serves them to Qt's views as text. A load runs
 * BeginLoad, AppendCell for the cells row by row, then EndLoad, and the views see one model reset
 * around it. CellText prefers an edited text to the stored one and formats the stored one on
 * demand, while TakePendingEdits hands out the edits made since its last call without dropping
 * their text.
 */
#include "dialogs/controls/list_view_model.h"

#include <optional>

#include "dialogs/controls/cell_edit_rules.h"

namespace dialogs {

// Leaves the model in reset until EndLoad. Edits go too, written or not, so pending ones have to
// be taken before a new load.
void CListViewModel::BeginLoad(std::vector<SListColumn> columns, int rowCount) {
  beginResetModel();
  m_columns = std::move(columns);
  m_nRows = rowCount;
  m_text.clear();
  m_cells.clear();
  m_cells.reserve(static_cast<size_t>(rowCount) * m_columns.size());
  m_edited.clear();
  m_nPending = 0;
}

void CListViewModel::AppendCell(const STableCell& cell) {
  // The end offset is stored for number cells too, so a text starts where the cell before it ends:
  // ab, 5, c give the ends 2, 2, 3, and the third text runs from 2 to 3.
  if (IsTextFieldType(cell.m_nType)) m_text += cell.m_strText;
  const double value = cell.m_nType == kFieldInt ? cell.m_nValue : cell.m_dValue;
  m_cells.push_back({value, static_cast<uint32_t>(m_text.size()), cell.m_nType});
}

// The same resize drops cells beyond rows times columns.
void CListViewModel::EndLoad() {
  // A table that gave fewer cells than asked shows empty ones.
  m_cells.resize(static_cast<size_t>(m_nRows) * m_columns.size(),
                 {0.0, static_cast<uint32_t>(m_text.size()), kFieldUndefined});
  endResetModel();
}

const SListColumn* CListViewModel::Column(int column) const {
  return column >= 0 && column < ColumnCount() ? &m_columns[static_cast<size_t>(column)] : nullptr;
}

SListColumn* CListViewModel::Column(int column) {
  return column >= 0 && column < ColumnCount() ? &m_columns[static_cast<size_t>(column)] : nullptr;
}

// Needs a row and column inside the list; CellText checks them.
std::wstring CListViewModel::StoredText(int row, int column) const {
  const size_t n = static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column);
  const SStoredCell& stored = m_cells[n];
  STableCell cell;
  cell.m_nType = stored.m_nType;
  if (IsTextFieldType(stored.m_nType)) {
    const uint32_t begin = n ? m_cells[n - 1].m_nTextEnd : 0;
    cell.m_strText.assign(m_text, begin, stored.m_nTextEnd - begin);
  } else if (stored.m_nType == kFieldInt) {
    cell.m_nValue = static_cast<int32_t>(stored.m_dValue);
  } else {
    cell.m_dValue = stored.m_dValue;
  }
  std::wstring text;
  FormatCellText(m_columns[static_cast<size_t>(column)].m_format, cell, text);
  return text;
}

std::wstring CListViewModel::CellText(int row, int column) const {
  if (row < 0 || row >= m_nRows || !Column(column)) return {};
  if (const auto it = m_edited.find({row, column}); it != m_edited.end()) return it->second.m_strText;
  return StoredText(row, column);
}

bool CListViewModel::RecordEdit(int row, int column, std::wstring text) {
  SListColumn* pColumn = Column(column);
  if (row < 0 || row >= m_nRows || !pColumn) return false;
  // Has to come before the text is moved into m_edited.
  KeepUserDefault(column, text);
  SEdited& edited = m_edited[{row, column}];
  // Counts cells, not edits: a second edit of a pending cell leaves the number alone.
  if (!edited.m_bPending) ++m_nPending;
  edited = {std::move(text), true};
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
  return true;
}

void CListViewModel::KeepUserDefault(int column, const std::wstring& text) {
  SListColumn* pColumn = Column(column);
  if (pColumn && pColumn->m_bKeepUserDefault && !text.empty()) pColumn->m_strUserDefault = text;
}

std::vector<SCellEdit> CListViewModel::TakePendingEdits() {
  std::vector<SCellEdit> edits;
  for (auto& [cell, edited] : m_edited)
    if (std::exchange(edited.m_bPending, false)) edits.push_back({cell.first, cell.second, edited.m_strText});
  m_nPending = 0;
  return edits;
}

std::wstring CListViewModel::StartingText(int row, int column) const {
  std::wstring text = TrimTrailingBlanks(CellText(row, column));
  const SListColumn* pColumn = Column(column);
  if (!pColumn || !pColumn->m_bEditable) return text;
  std::optional<std::wstring> user, choice;
  if (pColumn->m_bKeepUserDefault && !pColumn->m_strUserDefault.empty()) user = pColumn->m_strUserDefault;
  if (pColumn->m_bDefaultChoice && !pColumn->m_values.empty()) choice = pColumn->m_values.front();
  // With choice A, other value B and user default X, an empty cell starts with X, a cell showing A
  // with X, and one showing B with B; without a user default the empty cell starts with A.
  if (text.empty()) return user ? *user : choice ? *choice : text;
  if (user && choice && text == *choice) return *user;
  return text;
}

// The column is not checked here; data and headerData test it first.
QVariant CListViewModel::Alignment(int column) const {
  const bool bRight = m_columns[static_cast<size_t>(column)].m_bAlignRight;
  return QVariant::fromValue(Qt::AlignVCenter | (bRight ? Qt::AlignRight : Qt::AlignLeft));
}

// A table has no child rows, so a valid parent gets 0 here and in columnCount.
int CListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

int CListViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant CListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_nRows || index.column() >= ColumnCount()) return {};
  if (role == Qt::DisplayRole) return QString::fromStdWString(CellText(index.row(), index.column()));
  if (role == Qt::TextAlignmentRole) return Alignment(index.column());
  return {};
}

QVariant CListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !Column(section)) return {};
  if (role == Qt::DisplayRole) return QString::fromStdWString(m_columns[static_cast<size_t>(section)].m_strHeader);
  if (role == Qt::TextAlignmentRole) return Alignment(section);
  return {};
}

}  // namespace dialogs
