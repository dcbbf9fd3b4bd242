#pragma once

#include <chrono>
#include <memory>
#include <utility>

#include "platform/messages/window_messages.h"

namespace platform {

// A request to a window as a C++ type: its arguments and, when the asker
// waits, its answer. Windows take requests in the GUI thread (OnRequest)
// and tell theirs apart by type, so nothing travels as a message id with a
// pointer in it and nothing is left to free by hand.
class WindowRequest {
 public:
  virtual ~WindowRequest() = default;
};

// A request whose payload is one type, often a std::variant of everything a
// window takes.
template <class Payload>
class TypedRequest : public WindowRequest {
 public:
  explicit TypedRequest(Payload payload) : m_payload(std::move(payload)) {}
  // The payload when `request` is of this type; null otherwise.
  static Payload* From(WindowRequest& request) {
    auto* typed = dynamic_cast<TypedRequest*>(&request);
    return typed ? &typed->m_payload : nullptr;
  }

  Payload m_payload;
};

// How long a thread waits at most for the GUI thread to take its request.
inline constexpr std::chrono::milliseconds kGuiRequestTimeout{5000};

// Queues the request behind everything posted to the window before, without
// waiting. False when the window does not exist; the request is then
// dropped, as it is when the window goes before taking it.
bool PostRequest(WindowHandle hWnd, std::unique_ptr<WindowRequest> request);
template <class Payload>
bool PostRequest(WindowHandle hWnd, Payload payload) {
  std::unique_ptr<WindowRequest> request = std::make_unique<TypedRequest<Payload>>(std::move(payload));
  return PostRequest(hWnd, std::move(request));
}

// Has the window handle the request in the GUI thread, after what was
// posted to it before, and waits for its answer (written into the request).
// False when the window is gone or the GUI thread has not taken the request
// within `timeout`; it is then never handled.
bool SendRequest(WindowHandle hWnd, WindowRequest& request, std::chrono::milliseconds timeout = kGuiRequestTimeout);

}  // namespace platform
