/*
 * Collects log lines for tests by installing itself as the window message router and keeping the
 * text of each log line request posted to it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/messages/window_messages.h"
#include "shell/core/master_window_requests.h"
#include "shell/core/shell_log.h"

// A log channel whose lines are collected instead of shown.
class CCapturedLog : public platform::WindowMessageRouter {
 public:
  CCapturedLog() {
    platform::SetWindowMessageRouter(this);
    m_log.SetWindow(1);
  }
  // Resets the router to null, not to an earlier one, so two captures must not be alive at the
  // same time.
  ~CCapturedLog() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle, std::unique_ptr<platform::WindowRequest> request) override {
    auto* payload = platform::TypedRequest<master_window::Request>::From(*request);
    if (const auto* line = payload ? std::get_if<master_window::SLogLine>(payload) : nullptr)
      m_lines.push_back(line->m_strText);
    // Requests of other kinds are accepted and dropped.
    return true;
  }

  bool Has(const std::wstring& line) const {
    for (const std::wstring& l : m_lines)
      if (l == line) return true;
    return false;
  }
  std::wstring All() const {
    std::wstring text;
    for (const std::wstring& l : m_lines) text += l + L"\n";
    return text;
  }

  CShellLog m_log;
  std::vector<std::wstring> m_lines;
};
