#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/messages/window_messages.h"
#include "shell/core/shell_log.h"

// A log channel whose lines are collected instead of shown.
class CCapturedLog : public platform::WindowMessageRouter {
 public:
  CCapturedLog() {
    platform::SetWindowMessageRouter(this);
    m_log.SetWindow(1);
  }
  ~CCapturedLog() override { platform::SetWindowMessageRouter(nullptr); }
  bool Post(platform::WindowHandle, uint32_t, uintptr_t, intptr_t lParam) override {
    std::unique_ptr<std::wstring> pLine(reinterpret_cast<std::wstring*>(lParam));
    if (pLine) m_lines.push_back(*pLine);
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
