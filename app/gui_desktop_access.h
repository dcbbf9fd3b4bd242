#pragma once

#include "library/commands/desktop_access.h"
#include "library/commands/window_state.h"

class MasterDialog;

// The MSG command's view of the desktop: the master window, the screens and
// the system's beep. Shell threads call it; every access runs in the GUI
// thread while the caller waits. Installed with SetDesktopAccess for the
// master window's life.
class CGuiDesktopAccess : public CDesktopAccess, private CWindowStateAccess {
 public:
  explicit CGuiDesktopAccess(MasterDialog& master) : m_master(master) {}

  CWindowStateAccess* GetMasterWindowState() override { return this; }
  void SetMasterWindowTitle(const std::wstring& title) override;
  bool GetVirtualScreen(std::array<int32_t, 5>& values) override;
  // Qt offers one sound: every sound and tone is the beep.
  void PlaySystemSound(int32_t nSound) override;
  void PlayTone(int32_t nFrequency, int32_t nMilliseconds) override;

 private:
  bool IsWindow() const override { return true; }
  bool IsEnabled() const override;
  bool IsVisible() const override;
  SWindowPlacement GetPlacement() const override;
  void SetPlacement(const SWindowPlacement& placement) override;
  std::wstring GetText() const override;
  bool IsForeground() const override;

  MasterDialog& m_master;
};
