#pragma once

#include <array>
#include <string>

#include "platform/messages/window_messages.h"
#include "shell/core/window_state.h"

// A display window's state and placement as the window-state texts read
// them, taken once from the GUI thread when made; a display that is gone
// reads as no window. Placement is only read.
class CDisplayWindowState : public CWindowStateAccess {
 public:
  explicit CDisplayWindowState(platform::WindowHandle hDisplay);

  bool IsWindow() const override { return m_bWindow; }
  bool IsEnabled() const override { return m_bEnabled; }
  bool IsVisible() const override { return m_bVisible; }
  SWindowPlacement GetPlacement() const override { return m_placement; }
  void SetPlacement(const SWindowPlacement&) override {}
  std::wstring GetText() const override { return m_strTitle; }
  bool IsForeground() const override { return m_bForeground; }

 private:
  bool m_bWindow = false;
  bool m_bEnabled = false;
  bool m_bVisible = false;
  bool m_bForeground = false;
  std::wstring m_strTitle;
  SWindowPlacement m_placement;
};
