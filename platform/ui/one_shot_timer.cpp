/*
 * Makes a single call out of a repeating basic timer by stopping it at its first tick.
 */
#include "platform/ui/one_shot_timer.h"

#include <QTimerEvent>
#include <utility>

#include "platform/memory/allocation_probe.h"

namespace platform {

OneShotTimer::OneShotTimer(int nMilliseconds, std::function<void()> fire)
    : m_nMilliseconds(nMilliseconds), m_fire(std::move(fire)) {}

void OneShotTimer::Start() {
  if (m_timer.isActive()) return;
  ProbeAllocation(EAllocationSite::kTimer);
  m_timer.start(m_nMilliseconds, this);
}

void OneShotTimer::timerEvent(QTimerEvent* pEvent) {
  if (pEvent->timerId() != m_timer.timerId()) return QObject::timerEvent(pEvent);
  // Stopped before the call, since Start does nothing while the timer is active and the function
  // may call it.
  m_timer.stop();
  m_fire();
}

}  // namespace platform
