#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The first joystick attached (/dev/input/js0 .. js31), read without
// waiting: its 32 buttons as a mask and its hat as a direction.
class Joystick {
 public:
  // Null when no joystick can be opened.
  static std::unique_ptr<Joystick> OpenFirst();
  // A device file, for tests and for a chosen device; null when it fails.
  static std::unique_ptr<Joystick> Open(const std::string& path);
  ~Joystick();
  Joystick(const Joystick&) = delete;
  Joystick& operator=(const Joystick&) = delete;

  // Takes in what the device reported since the last poll; false when it
  // can no longer be read.
  bool Poll();
  uint32_t Buttons() const { return m_nButtons; }
  // -1 centred, else 0 ahead .. 7, clockwise in eighths.
  int Direction() const { return DirectionOfHat(m_nHatX, m_nHatY); }
  static int DirectionOfHat(int x, int y);

 private:
  explicit Joystick(int fd);
  int m_fd;
  uint8_t m_axisCodes[64] = {};  // what each axis stands for (the kernel's axis map)
  uint32_t m_nButtons = 0;
  int m_nHatX = 0, m_nHatY = 0;
};

}  // namespace platform
