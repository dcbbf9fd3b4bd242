/*
 * Hands window requests to the one installed router; until one is set, both calls return false.
 */
#include "platform/messages/window_messages.h"

#include <atomic>

#include "platform/messages/window_requests.h"

namespace platform {
namespace {
// Not owned: replacing the pointer deletes nothing.
std::atomic<WindowMessageRouter*> g_router{nullptr};
}  // namespace

void SetWindowMessageRouter(WindowMessageRouter* router) { g_router = router; }

bool PostRequest(WindowHandle hWnd, std::unique_ptr<WindowRequest> request) {
  // Loaded once, so a router cleared by another thread cannot turn null between check and call.
  WindowMessageRouter* router = g_router;
  return router && router->PostRequest(hWnd, std::move(request));
}

bool SendRequest(WindowHandle hWnd, WindowRequest& request, std::chrono::milliseconds timeout) {
  WindowMessageRouter* router = g_router;
  return router && router->SendRequest(hWnd, request, timeout);
}

}  // namespace platform
