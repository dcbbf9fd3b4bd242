#include "app/log_list_view.h"

#include <QStyledItemDelegate>
#include <algorithm>

#include "app/log_list_model.h"
#include "platform/memory/out_of_memory.h"

// Rows as high as the style makes a line of text, and as wide as the
// widest line the view has met, so that no line is cut short.
class LogRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(size.width(), m_nWidth), size.height()};
  }
  void Widen(int width) { m_nWidth = std::max(m_nWidth, width); }
  void Reset() { m_nWidth = 0; }

 private:
  int m_nWidth = 0;
};

LogListView::LogListView(LogListModel* model, QWidget* parent)
    : QListView(parent),
      m_pModel(model),
      m_pDelegate(new LogRowDelegate(this)),
      m_frameTimer(kFrameMilliseconds, [this] { ShowQueuedLines(); }) {
  setUniformItemSizes(true);
  setItemDelegate(m_pDelegate);
  setModel(model);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  connect(model, &QAbstractItemModel::modelReset, this, [this] { m_pDelegate->Reset(); });
}

void LogListView::ShowQueuedLinesSoon() {
  try {
    m_frameTimer.Start();
  } catch (...) {
    if (!platform::IsOutOfMemory()) throw;
  }
}

void LogListView::ShowQueuedLines() {
  const int nAdded = m_pModel->Flush();
  if (nAdded == 0) return;
  // The font is fixed-pitch: the line with the most characters is the widest.
  const int nRows = m_pModel->rowCount();
  int nLongest = nRows - nAdded;
  qsizetype nMostCharacters = -1;
  for (int row = nLongest; row < nRows; ++row) {
    const qsizetype nCharacters = m_pModel->index(row).data().toString().size();
    if (nCharacters > nMostCharacters) {
      nMostCharacters = nCharacters;
      nLongest = row;
    }
  }
  m_pDelegate->Widen(sizeHintForIndex(m_pModel->index(nLongest)).width());
  scrollToBottom();
}
