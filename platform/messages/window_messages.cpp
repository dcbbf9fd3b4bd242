#include "platform/messages/window_messages.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<WindowMessageRouter*> g_router{nullptr};
}  // namespace

void SetWindowMessageRouter(WindowMessageRouter* router) { g_router = router; }

bool PostMessage(WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  WindowMessageRouter* router = g_router;
  return router && router->Post(hWnd, message, wParam, lParam);
}

}  // namespace platform
