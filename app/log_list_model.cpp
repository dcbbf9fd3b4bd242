/*
 * Keeps the newest lines in two deques: rows that views know of and lines still queued. Append
 * touches only the queue; Flush moves it into the rows, telling views of at most one removal and
 * one insertion.
 */
#include "app/log_list_model.h"

#include <algorithm>
#include <iterator>

LogListModel::LogListModel(size_t maxLines, QObject* parent) : QAbstractListModel(parent), m_nMaxLines(maxLines) {}

void LogListModel::Append(QString line) {
  m_queued.push_back(std::move(line));
  if (m_queued.size() > m_nMaxLines) m_queued.pop_front();
}

void LogListModel::Clear() {
  beginResetModel();
  m_rows.clear();
  m_queued.clear();
  endResetModel();
}

int LogListModel::Flush() {
  if (m_queued.empty()) return 0;
  // The queue never holds more than the limit, so only shown rows go.
  const size_t nTotal = m_rows.size() + m_queued.size();
  if (nTotal > m_nMaxLines) {
    const size_t nDropped = nTotal - m_nMaxLines;
    // Views must be told before the rows change, and the last row is inclusive. With a limit of
    // 500, 300 rows and 250 queued lines, 50 are dropped: rows 0 to 49.
    beginRemoveRows({}, 0, static_cast<int>(nDropped) - 1);
    m_rows.erase(m_rows.begin(), m_rows.begin() + static_cast<ptrdiff_t>(nDropped));
    endRemoveRows();
  }
  // Counted after the removal: in that example 250 rows remain, and the new ones become rows 250
  // to 499.
  const int nFirst = static_cast<int>(m_rows.size());
  const int nAdded = static_cast<int>(m_queued.size());
  beginInsertRows({}, nFirst, nFirst + nAdded - 1);
  std::move(m_queued.begin(), m_queued.end(), std::back_inserter(m_rows));
  m_queued.clear();
  endInsertRows();
  return nAdded;
}

std::vector<std::wstring> LogListModel::Lines() const {
  std::vector<std::wstring> lines;
  const size_t nTotal = m_rows.size() + m_queued.size();
  // Skips as many of the oldest lines as Flush would remove, without changing the model.
  size_t nSkipped = nTotal > m_nMaxLines ? nTotal - m_nMaxLines : 0;
  for (const auto* part : {&m_rows, &m_queued})
    for (const QString& line : *part) {
      if (nSkipped > 0)
        --nSkipped;
      else
        lines.push_back(line.toStdWString());
    }
  return lines;
}

int LogListModel::rowCount(const QModelIndex& parent) const {
  // The rows of a list have no children, so a valid parent has none.
  return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || static_cast<size_t>(index.row()) >= m_rows.size()) return {};
  return m_rows[static_cast<size_t>(index.row())];
}
