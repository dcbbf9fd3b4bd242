/*
 * Reads a joystick on a timer and posts what changed between two readings. Each poll compares the
 * state held before the read with the state after it; a failed read drops the device for good.
 */
#include "display/display_joystick.h"

#include "platform/joystick/joystick.h"
#include "platform/messages/message_box.h"
#include "shell/core/shell_messages.h"

namespace {

constexpr int kJoystickInterval = 10;  // ms

}  // namespace

std::unique_ptr<CDisplayJoystick> CDisplayJoystick::OpenFirst(Post post) {
  auto pJoystick = platform::Joystick::OpenFirst();
  if (!pJoystick) {
    platform::ShowMessageBox(L"Failed to initialise joystick", L"Zeq", platform::MB_OK);
    return nullptr;
  }
  return std::make_unique<CDisplayJoystick>(std::move(pJoystick), std::move(post));
}

CDisplayJoystick::CDisplayJoystick(std::unique_ptr<platform::Joystick> pJoystick, Post post)
    : m_pJoystick(std::move(pJoystick)), m_post(std::move(post)) {
  // The timer is a member, so the connection ends with the object and cannot call a dead `this`.
  QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
  m_timer.start(kJoystickInterval);
}

// Defined here, where platform::Joystick is complete, as the unique_ptr needs to delete it.
CDisplayJoystick::~CDisplayJoystick() = default;

void CDisplayJoystick::Poll() {
  if (!m_pJoystick) return;
  const uint32_t nButtons = m_pJoystick->Buttons();
  const int nDirection = m_pJoystick->Direction();
  if (!m_pJoystick->Poll()) {
    // Stopped before the message box, whose loop would poll again.
    m_timer.stop();
    // From here on a direct call of Poll returns at its first line.
    m_pJoystick.reset();
    platform::ShowMessageBox(L"Failed to get joystick device state", L"Zeq", platform::MB_OK);
    return;
  }
  if (m_pJoystick->Buttons() != nButtons) m_post(shell_msg::kJoystickButton, m_pJoystick->Buttons());
  if (m_pJoystick->Direction() != nDirection)
    m_post(shell_msg::kJoystickPov, static_cast<uintptr_t>(static_cast<intptr_t>(m_pJoystick->Direction())));
}
