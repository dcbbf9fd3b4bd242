#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

class WindowRequest;

// Windows are named by handles that stay unique for the life of the process,
// so a request posted to a window that has gone is simply dropped. The
// windows themselves live in the GUI thread (platform/ui); code without a GUI
// reaches them only with typed requests (platform/messages/window_requests.h).
// A caller that must wait for an answer asks the GUI thread through
// platform::RunInGuiThread (platform/ui/gui_thread.h).
using WindowHandle = uint32_t;

// System command codes (low four bits cleared).
constexpr uintptr_t SC_MINIMIZE = 0xF020;
constexpr uintptr_t SC_MAXIMIZE = 0xF030;
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_RESTORE = 0xF120;

// Where window requests go: the GUI layer installs its router at start-up;
// tests of code without windows may install a fake.
class WindowMessageRouter {
 public:
  virtual ~WindowMessageRouter() = default;
  virtual bool PostRequest(WindowHandle hWnd, std::unique_ptr<WindowRequest> request) = 0;
  // A router without a GUI thread answers no request.
  virtual bool SendRequest(WindowHandle, WindowRequest&, std::chrono::milliseconds) { return false; }
};

void SetWindowMessageRouter(WindowMessageRouter* router);

}  // namespace platform
