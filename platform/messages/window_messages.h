#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace platform {

class WindowRequest;

// Windows are named by handles that stay unique for the life of the process,
// so a message posted to a window that has gone is simply dropped. The
// windows themselves live in the GUI thread (platform/ui); code without a GUI
// reaches them only by posting. A caller that must wait for an answer asks
// the GUI thread through platform::RunInGuiThread (platform/ui/gui_thread.h).
using WindowHandle = uint32_t;

constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_DROPFILES = 0x0233;

// System command codes (low four bits cleared).
constexpr uintptr_t SC_MINIMIZE = 0xF020;
constexpr uintptr_t SC_MAXIMIZE = 0xF030;
constexpr uintptr_t SC_CLOSE = 0xF060;
constexpr uintptr_t SC_RESTORE = 0xF120;

// Queues the message for the window's handler in the GUI thread; false when
// the window does not exist (then the caller keeps ownership of lParam).
bool PostMessage(WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Where window messages go: the GUI layer installs its router at start-up;
// tests of code without windows may install a fake.
class WindowMessageRouter {
 public:
  virtual ~WindowMessageRouter() = default;
  virtual bool Post(WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual bool PostRequest(WindowHandle hWnd, std::unique_ptr<WindowRequest> request) = 0;
  // A router without a GUI thread answers no request.
  virtual bool SendRequest(WindowHandle, WindowRequest&, std::chrono::milliseconds) { return false; }
};

void SetWindowMessageRouter(WindowMessageRouter* router);

}  // namespace platform
