#include "app/log_list_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Numbered(int first, int last) {
  std::vector<std::wstring> lines;
  for (int i = first; i <= last; ++i) lines.push_back(L"line " + std::to_wstring(i));
  return lines;
}

std::vector<std::wstring> Rows(const LogListModel& model) {
  std::vector<std::wstring> rows;
  for (int row = 0; row < model.rowCount(); ++row) rows.push_back(model.index(row).data().toString().toStdWString());
  return rows;
}

// Counts the changes views are told of, and checks that each insertion
// lands at the end.
struct ChangeCounter {
  explicit ChangeCounter(LogListModel& model) {
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](const QModelIndex&, int first, int) {
      EXPECT_EQ(first, 0);  // only the oldest lines go
      ++nRemovals;
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this, &model](const QModelIndex&, int, int last) {
      EXPECT_EQ(last, model.rowCount() - 1);
      ++nInsertions;
    });
  }
  int nRemovals = 0;
  int nInsertions = 0;
};

// Lines queued between flushes reach views as one insertion, after at most
// one removal of the oldest rows; the list keeps the newest 500 in order.
TEST(LogListModel, FlushesQueuedLinesInOneChangeAndKeepsTheNewest) {
  const struct {
    int nAppended;      // lines added since the last flush, numbered on
    int nRemovals;      // removals views were told of by the flush
    int nFirst, nLast;  // the lines the list holds afterwards
  } steps[] = {
      {300, 0, 0, 299},       // room for all
      {250, 1, 50, 549},      // 50 of the oldest go
      {200, 1, 250, 749},
      {1200, 1, 1450, 1949},  // more than the list holds: only the newest 500 count
      {0, 0, 1450, 1949},     // nothing queued, nothing changes
  };
  LogListModel model(500);
  ChangeCounter changes(model);
  int nNext = 0;
  for (const auto& step : steps) {
    for (int i = 0; i < step.nAppended; ++i) model.Append(QString("line %1").arg(nNext++));
    const std::vector<std::wstring> expected = Numbered(step.nFirst, step.nLast);
    EXPECT_EQ(model.Lines(), expected) << "before the flush, step " << step.nAppended;
    changes.nRemovals = changes.nInsertions = 0;
    EXPECT_EQ(model.Flush(), std::min(step.nAppended, 500));
    EXPECT_EQ(changes.nRemovals, step.nRemovals);
    EXPECT_EQ(changes.nInsertions, step.nAppended > 0 ? 1 : 0);
    EXPECT_EQ(Rows(model), expected);
    EXPECT_EQ(model.Lines(), expected);
  }
}

TEST(LogListModel, ClearDropsQueuedLinesButNotLaterOnes) {
  LogListModel model(500);
  model.Append("shown");
  model.Flush();
  model.Append("queued");
  model.Clear();
  EXPECT_EQ(model.rowCount(), 0);
  EXPECT_TRUE(model.Lines().empty());
  model.Append("after");
  model.Flush();
  EXPECT_EQ(Rows(model), std::vector<std::wstring>{L"after"});
}

}  // namespace
