#pragma once

#include "app/master_dialog.h"
#include "library/commands/desktop_access.h"
#include "shell/core/window_state.h"

// The MSG command's view of the desktop: the master window, the screens and
// the system's beep. Shell threads call it; every access runs in the GUI
// thread while the caller waits (the window's state as a typed request, so
// that a window gone or a GUI thread busy answers "no window" in time). Installed with SetDesktopAccess for the
// master window's life.
class CGuiDesktopAccess : public CDesktopAccess, private CWindowStateAccess {
 public:
  explicit CGuiDesktopAccess(MasterDialog& master) : m_master(master), m_hMaster(master.GetHandle()) {}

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
  // The window's state; all false and empty when the window did not answer.
  MasterDialog::SFacts AskFacts() const;

  MasterDialog& m_master;
  const platform::WindowHandle m_hMaster;
};
