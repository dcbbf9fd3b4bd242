#include "dialogs/controls/list_view_model.h"

#include <optional>

namespace dialogs {

void CListViewModel::BeginLoad(std::vector<SListColumn> columns, int rowCount) {
  beginResetModel();
  m_columns = std::move(columns);
  m_nRows = rowCount;
  m_text.clear();
  m_cellEnds.clear();
  m_cellEnds.reserve(static_cast<size_t>(rowCount) * m_columns.size());
  m_edited.clear();
  m_nPending = 0;
}

void CListViewModel::AppendCell(std::wstring_view text) {
  m_text.append(text);
  m_cellEnds.push_back(static_cast<uint32_t>(m_text.size()));
}

void CListViewModel::EndLoad() {
  // A table that gave fewer cells than asked shows empty ones.
  m_cellEnds.resize(static_cast<size_t>(m_nRows) * m_columns.size(), static_cast<uint32_t>(m_text.size()));
  endResetModel();
}

const SListColumn* CListViewModel::Column(int column) const {
  return column >= 0 && column < ColumnCount() ? &m_columns[static_cast<size_t>(column)] : nullptr;
}

SListColumn* CListViewModel::Column(int column) {
  return column >= 0 && column < ColumnCount() ? &m_columns[static_cast<size_t>(column)] : nullptr;
}

std::wstring_view CListViewModel::StoredText(int row, int column) const {
  const size_t cell = static_cast<size_t>(row) * m_columns.size() + static_cast<size_t>(column);
  const uint32_t begin = cell ? m_cellEnds[cell - 1] : 0;
  return std::wstring_view(m_text).substr(begin, m_cellEnds[cell] - begin);
}

std::wstring CListViewModel::CellText(int row, int column) const {
  if (row < 0 || row >= m_nRows || !Column(column)) return {};
  if (const auto it = m_edited.find({row, column}); it != m_edited.end()) return it->second.m_strText;
  return std::wstring(StoredText(row, column));
}

bool CListViewModel::RecordEdit(int row, int column, std::wstring text) {
  SListColumn* pColumn = Column(column);
  if (row < 0 || row >= m_nRows || !pColumn) return false;
  if (pColumn->m_bKeepUserDefault && !text.empty()) pColumn->m_strUserDefault = text;
  SEdited& edited = m_edited[{row, column}];
  if (!edited.m_bPending) ++m_nPending;
  edited = {std::move(text), true};
  const QModelIndex cell = index(row, column);
  emit dataChanged(cell, cell, {Qt::DisplayRole});
  return true;
}

std::vector<SCellEdit> CListViewModel::TakePendingEdits() {
  std::vector<SCellEdit> edits;
  for (auto& [cell, edited] : m_edited)
    if (std::exchange(edited.m_bPending, false)) edits.push_back({cell.first, cell.second, edited.m_strText});
  m_nPending = 0;
  return edits;
}

std::wstring CListViewModel::StartingText(int row, int column) const {
  std::wstring text = CellText(row, column);
  text.erase(text.find_last_not_of(L" \t") + 1);
  const SListColumn* pColumn = Column(column);
  if (!pColumn || !pColumn->m_bEditable) return text;
  std::optional<std::wstring> user, choice;
  if (pColumn->m_bKeepUserDefault && !pColumn->m_strUserDefault.empty()) user = pColumn->m_strUserDefault;
  if (pColumn->m_bDefaultChoice && !pColumn->m_values.empty()) choice = pColumn->m_values.front();
  if (text.empty()) return user ? *user : choice ? *choice : text;
  if (user && choice && text == *choice) return *user;
  return text;
}

int CListViewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

int CListViewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount(); }

QVariant CListViewModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= m_nRows || index.column() >= ColumnCount()) return {};
  if (role == Qt::DisplayRole) {
    if (const auto it = m_edited.find({index.row(), index.column()}); it != m_edited.end())
      return QString::fromStdWString(it->second.m_strText);
    const std::wstring_view text = StoredText(index.row(), index.column());
    return QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
  }
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (m_columns[static_cast<size_t>(index.column())].m_bAlignRight ? Qt::AlignRight
                                                                                             : Qt::AlignLeft));
  return {};
}

QVariant CListViewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || !Column(section)) return {};
  if (role == Qt::DisplayRole) return QString::fromStdWString(m_columns[static_cast<size_t>(section)].m_strHeader);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (m_columns[static_cast<size_t>(section)].m_bAlignRight ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

}  // namespace dialogs
