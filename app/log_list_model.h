#pragma once

#include <QAbstractListModel>
#include <QString>
#include <deque>
#include <string>
#include <vector>

// The master window's log lines, at most a fixed number: the oldest go
// first. Lines come one at a time but reach views in batches: they queue
// until Flush, which drops the lines beyond the limit in one change and
// inserts the queued ones in another, however many there are. Without a
// view nothing needs to flush: the queue alone keeps the newest lines.
class LogListModel : public QAbstractListModel {
 public:
  explicit LogListModel(size_t maxLines, QObject* parent = nullptr);

  // Queues a line for the next Flush.
  void Append(QString line);
  // Empties the list at once, queued lines included.
  void Clear();
  // Moves the queued lines into the list; the number of rows added, at
  // their end.
  int Flush();
  bool HasQueuedLines() const { return !m_queued.empty(); }
  // The lines the list holds after the next Flush, oldest first.
  std::vector<std::wstring> Lines() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  size_t m_nMaxLines;
  std::deque<QString> m_rows;
  std::deque<QString> m_queued;  // never more than m_nMaxLines
};
