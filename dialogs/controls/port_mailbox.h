#pragma once

#include <QObject>
#include <functional>
#include <mutex>

namespace dialogs {

// Carries a port's news from the producer's thread to a control in the GUI
// thread. New data queue one call until the control has taken the newest
// value, so a burst costs one update; every synchronous hand-over queues a
// call of its own, since the producer waits for each to be released.
class CPortMailbox {
 public:
  // take(bHandedOver) runs in the target's thread while the target lives.
  CPortMailbox(QObject* pTarget, std::function<void(bool)> take);
  void Post(bool bHandedOver);
  // The target is taking the newest value: new data from now on queue anew.
  void Taken();
  // No more calls are queued (the control goes).
  void Close();

 private:
  std::mutex m_lock;
  QObject* m_pTarget;
  std::function<void(bool)> m_take;
  bool m_bPending = false;
};

}  // namespace dialogs
