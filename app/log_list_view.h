#pragma once

#include <QListView>

#include "platform/ui/one_shot_timer.h"

class LogListModel;
class LogRowDelegate;

// The master window's log list. Every row is one line of text high and as
// wide as the widest line since the list was last emptied, so laying out
// 500 rows asks for one row's size. Lines the model queued are shown once
// a frame, all at once, and the list then scrolls to its last line.
class LogListView : public QListView {
 public:
  static constexpr int kFrameMilliseconds = 16;

  LogListView(LogListModel* model, QWidget* parent);

  // Shows the model's queued lines within a frame's time, with any that
  // come meanwhile; where memory cannot hold the frame's timer, with the
  // next line's.
  void ShowQueuedLinesSoon();

 private:
  void ShowQueuedLines();

  LogListModel* m_pModel;
  LogRowDelegate* m_pDelegate;
  platform::OneShotTimer m_frameTimer;
};
