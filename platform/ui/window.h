#pragma once

#include <cstdint>

#include "platform/messages/window_messages.h"
#include "platform/messages/window_requests.h"

namespace platform {

// Base of every window of the program. All windows live in the GUI thread;
// other threads post typed requests to them (PostRequest), ask them and
// wait (SendRequest), or run work in the GUI thread (RunInGuiThread).
class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  WindowHandle GetHandle() const { return m_hWnd; }

  // Handles one typed request in the GUI thread; a window ignores those it
  // does not know.
  virtual void OnRequest(WindowRequest&) {}

 private:
  const WindowHandle m_hWnd;
};

// Routes window requests through the Qt event loop. Runs once in the GUI
// thread after the Qt application object exists.
void InitWindowMessages();
// Handles now, in the GUI thread, every window message posted so far: a
// window about to end takes first what was posted to it before.
void DeliverPostedMessages();
bool IsGuiThread();

}  // namespace platform
