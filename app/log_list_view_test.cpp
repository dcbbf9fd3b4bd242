#include "app/log_list_view.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <chrono>

#include <gtest/gtest.h>

#include "app/log_list_model.h"

namespace {

// Runs the event loop until the view has shown the model's queued lines,
// which it does within a frame's time.
void WaitForFrame(const LogListModel& model) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (model.HasQueuedLines() && std::chrono::steady_clock::now() < deadline)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

class LogListViewTest : public ::testing::Test {
 protected:
  LogListViewTest() : model(500), view(&model, nullptr) {
    view.resize(460, 252);
    view.show();
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this] { ++nBatches; });
  }

  // True when the last row lies whole in the viewport: the list is scrolled
  // to its end.
  bool ShowsLastRowWhole() const {
    const QRect last = view.visualRect(model.index(model.rowCount() - 1));
    return last.top() >= 0 && last.bottom() <= view.viewport()->rect().bottom();
  }

  LogListModel model;
  LogListView view;
  int nBatches = 0;
};

TEST_F(LogListViewTest, ShowsTheLinesOfAFrameInOneBatchScrolledToTheLast) {
  const QString longest(200, QChar('w'));
  for (int i = 0; i < 600; ++i) {
    model.Append(i == 300 ? longest : QString("line %1").arg(i));
    view.ShowQueuedLinesSoon();
  }
  EXPECT_EQ(model.rowCount(), 0);  // none before the frame ends
  WaitForFrame(model);
  ASSERT_EQ(model.rowCount(), 500);
  EXPECT_EQ(nBatches, 1);
  EXPECT_EQ(model.index(499).data().toString(), "line 599");

  EXPECT_TRUE(ShowsLastRowWhole());
  EXPECT_GT(view.indexAt(QPoint(0, 0)).row(), 400);
  const QRect last = view.visualRect(model.index(499));
  // Rows one line high; the long line in the middle not cut short.
  EXPECT_LT(last.height(), 2 * view.fontMetrics().height());
  EXPECT_EQ(view.visualRect(model.index(0)).height(), last.height());
  EXPECT_GE(view.visualRect(model.index(200)).width(), view.fontMetrics().horizontalAdvance(longest));

  // The next frame's line: one more batch, still scrolled to the end.
  model.Append("line 600");
  view.ShowQueuedLinesSoon();
  WaitForFrame(model);
  EXPECT_EQ(nBatches, 2);
  EXPECT_EQ(model.index(499).data().toString(), "line 600");
  EXPECT_TRUE(ShowsLastRowWhole());
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
}

}  // namespace
