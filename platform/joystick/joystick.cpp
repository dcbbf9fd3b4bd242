/*
 * Reads a Linux joystick device without blocking. The constructor fetches the axis map, by which
 * Poll tells the hat's axes from the others; Poll then folds the queued events into the button
 * mask and hat position. The object owns the descriptor and closes it.
 */
#include "platform/joystick/joystick.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace platform {

std::unique_ptr<Joystick> Joystick::OpenFirst() {
  for (int n = 0; n < 32; ++n) {
    if (auto pJoystick = Open("/dev/input/js" + std::to_string(n))) return pJoystick;
  }
  return nullptr;
}

std::unique_ptr<Joystick> Joystick::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<Joystick>(new Joystick(fd));
}

Joystick::Joystick(int fd) : m_fd(fd) {
  // Without an axis map (not a joystick device) no axis counts as the hat.
  if (ioctl(m_fd, JSIOCGAXMAP, m_axisCodes) < 0) std::fill(std::begin(m_axisCodes), std::end(m_axisCodes), 0);
}

Joystick::~Joystick() { ::close(m_fd); }

bool Joystick::Poll() {
  js_event event{};
  for (;;) {
    const ssize_t nRead = ::read(m_fd, &event, sizeof event);
    // EAGAIN means the queue is empty, the normal end; another error or a short read gives false.
    if (nRead != static_cast<ssize_t>(sizeof event)) return nRead < 0 && errno == EAGAIN;
    // The kernel reports the starting state as events with this flag, taken here like later
    // changes.
    const uint8_t type = event.type & ~JS_EVENT_INIT;
    if (type == JS_EVENT_BUTTON && event.number < 32) {
      const uint32_t bit = 1u << event.number;
      m_nButtons = event.value ? (m_nButtons | bit) : (m_nButtons & ~bit);
    } else if (type == JS_EVENT_AXIS && event.number < sizeof m_axisCodes) {
      if (m_axisCodes[event.number] == ABS_HAT0X) m_nHatX = event.value;
      if (m_axisCodes[event.number] == ABS_HAT0Y) m_nHatY = event.value;
    }
  }
}

int Joystick::DirectionOfHat(int x, int y) {
  // Only the signs count: (32767, 0) gives row 1, column 2, which is direction 2.
  const int sx = (x > 0) - (x < 0), sy = (y > 0) - (y < 0);  // y grows downwards
  static constexpr int kDirections[3][3] = {{7, 0, 1}, {6, -1, 2}, {5, 4, 3}};
  return kDirections[sy + 1][sx + 1];
}

}  // namespace platform
