#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/messages/window_requests.h"

// What shells (and the program's start-up) ask the master window to do.
// Each is posted without waiting, in order with the log lines.
namespace master_window {

// A line for the log list, the log file and the echo; `m_bEchoed` false
// for a text that went to standard error already (message boxes, start-up).
struct SLogLine {
  std::wstring m_strText;
  bool m_bEchoed = true;
  // Sent by a thread that waits until the line is handed to the system
  // wherever the log goes (flushed at once); m_bWritten answers whether it
  // was.
  bool m_bFlush = false;
  bool m_bWritten = false;
};
struct SClearLog {};
// A shell ended: the window closes when no shell is left.
struct SClose {};
// Mode 1 NOWINDOW, 2 HIDDEN, 3 VISIBLE, 4 ENABLED; style 1 MINIMIZED,
// 2 RESTORED, 3 MAXIMIZED, 4 SHOW; 0 each for no change, both 0 restores.
struct SShow {
  int32_t m_nMode = 0;
  int32_t m_nStyle = 0;
};
struct SHide {};
// A popup menu of the menu bar to come: its title and item texts.
struct SAddPopup {
  std::wstring m_strTitle;
  std::vector<std::wstring> m_items;
};
// Builds the menu bar from the popups added, or removes it and them.
struct SMenuBar {
  bool m_bShow = false;
};
// Writes the log to the file from now on; an empty path closes it.
struct SLogFile {
  std::wstring m_strPath;
};

using Request = std::variant<SLogLine, SClearLog, SClose, SShow, SHide, SAddPopup, SMenuBar, SLogFile>;

inline bool Post(platform::WindowHandle hWnd, Request request) {
  return hWnd != 0 && platform::PostRequest(hWnd, std::move(request));
}

}  // namespace master_window
