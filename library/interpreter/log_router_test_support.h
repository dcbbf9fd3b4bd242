#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/messages/window_messages.h"
#include "shell/core/master_window_requests.h"

// Keeps the log lines of the run under way, in place of the master window;
// whatever memory refuses a shell's thread while it posts one, the post
// refuses too.
class CLogRouter : public platform::WindowMessageRouter {
 public:
  CLogRouter() { platform::SetWindowMessageRouter(this); }
  ~CLogRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle, std::unique_ptr<platform::WindowRequest> request) override {
    auto* payload = platform::TypedRequest<master_window::Request>::From(*request);
    const auto* line = payload ? std::get_if<master_window::SLogLine>(payload) : nullptr;
    if (!line) return payload != nullptr;
    std::lock_guard lock(m_mutex);
    m_lines.push_back(line->m_strText);
    return true;
  }
  std::vector<std::wstring> Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_lines, {});
  }

 private:
  std::mutex m_mutex;
  std::vector<std::wstring> m_lines;
};
