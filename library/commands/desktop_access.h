#pragma once

#include <array>
#include <cstdint>
#include <string>

class CWindowStateAccess;

// What the MSG command needs of the desktop beyond the requests it posts to
// the master window. The GUI layer installs one at start-up; its calls come
// from shell threads and are carried out in the GUI thread. Without one
// there is no master window to ask, no known screen and no sound.
class CDesktopAccess {
 public:
  virtual ~CDesktopAccess() = default;
  // The master window's state and placement; none when there is no window.
  virtual CWindowStateAccess* GetMasterWindowState() = 0;
  virtual void SetMasterWindowTitle(const std::wstring& title) = 0;
  // Width, height, left and top of the virtual screen and the number of
  // monitors; false when unknown.
  virtual bool GetVirtualScreen(std::array<int32_t, 5>& values) = 0;
  // 1 information, 2 exclamation, 3 error, 4 question, 5 the default sound;
  // -1 the simple beep.
  virtual void PlaySystemSound(int32_t nSound) = 0;
  virtual void PlayTone(int32_t nFrequency, int32_t nMilliseconds) = 0;
};

void SetDesktopAccess(CDesktopAccess* pAccess);
// The installed access, or none.
CDesktopAccess* GetDesktopAccess();
