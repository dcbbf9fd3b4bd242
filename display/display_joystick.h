#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

namespace platform {
class Joystick;
}

// A display's joystick, polled every 10 ms while this lives: a change of its
// buttons or of its hat's direction reaches the owner through `post`.
class CDisplayJoystick {
 public:
  using Post = std::function<void(uint32_t code, uintptr_t param)>;

  // The first joystick attached; null, after telling the user, when none opens.
  static std::unique_ptr<CDisplayJoystick> OpenFirst(Post post);
  CDisplayJoystick(std::unique_ptr<platform::Joystick> pJoystick, Post post);
  ~CDisplayJoystick();

  // Takes in what the device reported. When it can no longer be read the
  // user is told once and the polling stops.
  void Poll();

 private:
  std::unique_ptr<platform::Joystick> m_pJoystick;
  Post m_post;
  QTimer m_timer;
};
