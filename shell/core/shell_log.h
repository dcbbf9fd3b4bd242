#pragma once

#include <string>
#include <string_view>

#include "platform/messages/window_messages.h"

// The environment's log channel: each line becomes an entry of the master
// window's log list (a master_window::SLogLine request). No lock of its own: writers compose m_strText under the
// environment's lock.
class CShellLog {
 public:
  CShellLog() = default;
  virtual ~CShellLog() = default;

  void SetWindow(platform::WindowHandle hWindow) { m_hWindow = hWindow; }
  // Posts the text followed by the suffix; false without a window or when
  // the post fails. Never blocks.
  bool Post(std::wstring_view suffix = {}) const;
  // Posts a line of its own, the text left alone: for the GUI thread, which
  // never waits for the lock that guards the text.
  bool PostLine(std::wstring line) const;
  // Asks the window to empty its list.
  bool Clear();

  std::wstring m_strText;

 private:
  platform::WindowHandle m_hWindow = 0;
};
