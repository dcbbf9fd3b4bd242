#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages/window_messages.h"

// Records the window messages that code under test posts.
class RecordingWindowRouter : public platform::WindowMessageRouter {
 public:
  struct SPosted {
    platform::WindowHandle hWnd;
    uint32_t nMessage;
    uintptr_t wParam;
    intptr_t lParam;
  };

  RecordingWindowRouter() { platform::SetWindowMessageRouter(this); }
  ~RecordingWindowRouter() override {
    platform::SetWindowMessageRouter(nullptr);
    for (const SPosted& posted : m_posted)
      if (posted.nMessage == 0x1003) delete reinterpret_cast<std::wstring*>(posted.lParam);
  }
  bool Post(platform::WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    {
      std::lock_guard lock(m_mutex);
      m_posted.push_back({hWnd, message, wParam, lParam});
    }
    m_postedCondition.notify_all();
    return true;
  }
  // Waits until `count` messages of the kind have been posted (threads of
  // the code under test post them); false when that takes beyond reason.
  bool WaitForCount(uint32_t message, size_t count) {
    std::unique_lock lock(m_mutex);
    return m_postedCondition.wait_for(lock, std::chrono::seconds(30), [&] {
      size_t n = 0;
      for (const SPosted& posted : m_posted) n += posted.nMessage == message;
      return n >= count;
    });
  }
  size_t Count(uint32_t message) {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const SPosted& posted : m_posted) n += posted.nMessage == message;
    return n;
  }
  // Everything posted so far, which the router then forgets.
  std::vector<SPosted> Take() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_posted, {});
  }
  // Texts of the log lines (message 0x1003) posted so far.
  std::vector<std::wstring> LogLines() {
    std::lock_guard lock(m_mutex);
    std::vector<std::wstring> lines;
    for (const SPosted& posted : m_posted)
      if (posted.nMessage == 0x1003 && posted.lParam) lines.push_back(*reinterpret_cast<std::wstring*>(posted.lParam));
    return lines;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_postedCondition;
  std::vector<SPosted> m_posted;
};
