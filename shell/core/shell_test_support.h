#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages/window_messages.h"
#include "shell/core/master_window_requests.h"

// Records the master window requests that code under test posts.
class RecordingWindowRouter : public platform::WindowMessageRouter {
 public:
  RecordingWindowRouter() { platform::SetWindowMessageRouter(this); }
  ~RecordingWindowRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle, std::unique_ptr<platform::WindowRequest> request) override {
    auto* payload = platform::TypedRequest<master_window::Request>::From(*request);
    if (!payload) return false;
    {
      std::lock_guard lock(m_mutex);
      m_requests.push_back(std::move(*payload));
    }
    m_postedCondition.notify_all();
    return true;
  }
  // Waits until `count` log lines have been posted; false when they have
  // not come within minutes, which a macro under a sanitizer on a busy
  // machine may take (a peer that gave up sooner would act too early).
  bool WaitForLines(size_t count) {
    std::unique_lock lock(m_mutex);
    return m_postedCondition.wait_for(lock, std::chrono::minutes(5), [&] { return CountLines() >= count; });
  }
  // How many requests of the kind T were posted.
  template <class T>
  size_t Count() {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const master_window::Request& request : m_requests) n += std::holds_alternative<T>(request);
    return n;
  }
  // Texts of the log lines posted so far.
  std::vector<std::wstring> LogLines() {
    std::lock_guard lock(m_mutex);
    std::vector<std::wstring> lines;
    for (const master_window::Request& request : m_requests)
      if (const auto* line = std::get_if<master_window::SLogLine>(&request)) lines.push_back(line->m_strText);
    return lines;
  }

 private:
  // Call with m_mutex held.
  size_t CountLines() const {
    size_t n = 0;
    for (const master_window::Request& request : m_requests) n += std::holds_alternative<master_window::SLogLine>(request);
    return n;
  }

  std::mutex m_mutex;
  std::condition_variable m_postedCondition;
  std::vector<master_window::Request> m_requests;
};
