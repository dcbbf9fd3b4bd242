#include "dialogs/controls/port_mailbox.h"

#include <QMetaObject>

namespace dialogs {

CPortMailbox::CPortMailbox(QObject* pTarget, std::function<void(bool)> take)
    : m_pTarget(pTarget), m_take(std::move(take)) {}

void CPortMailbox::Post(bool bHandedOver) {
  std::lock_guard guard(m_lock);
  if (!m_pTarget) return;
  if (!bHandedOver) {
    if (m_bPending) return;
    m_bPending = true;
  }
  // Queued with the target as context: dropped if the target goes first.
  QMetaObject::invokeMethod(m_pTarget, [take = m_take, bHandedOver] { take(bHandedOver); }, Qt::QueuedConnection);
}

void CPortMailbox::Taken() {
  std::lock_guard guard(m_lock);
  m_bPending = false;
}

void CPortMailbox::Close() {
  std::lock_guard guard(m_lock);
  m_pTarget = nullptr;
}

}  // namespace dialogs
