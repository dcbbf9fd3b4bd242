#pragma once

#include <QBasicTimer>
#include <QObject>
#include <functional>

class QTimerEvent;

namespace platform {

// Calls its function once, an interval after each Start, in the thread it
// lives in. A Start that memory refuses leaves no timer behind: QTimer and
// QTimer::singleShot register a timer with the event dispatcher before they
// note it on their object, and a refusal between the two leaves a timer
// firing at an object that never knew of it, or is gone. A basic timer
// registers with the dispatcher alone.
class OneShotTimer : public QObject {
 public:
  OneShotTimer(int nMilliseconds, std::function<void()> fire);

  // Starts it unless it is due already. Throws std::bad_alloc, leaving it
  // idle, where memory cannot hold the timer.
  void Start();

 protected:
  void timerEvent(QTimerEvent* pEvent) override;

 private:
  const int m_nMilliseconds;
  const std::function<void()> m_fire;
  QBasicTimer m_timer;
};

}  // namespace platform
