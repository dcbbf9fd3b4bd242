/*
 * Checks CShellLog against a router that stands in for the window system. The router records the
 * window handle and content of each request it accepts, so a test can read what was posted and in
 * which order, and it can be set to refuse.
 */
#include "shell/core/shell_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "shell/core/master_window_requests.h"

namespace {

struct SPosted {
  platform::WindowHandle hWnd;
  master_window::Request request;
};

class FakeRouter : public platform::WindowMessageRouter {
 public:
  // The router stays installed as long as the object lives, so each test creates it before it
  // logs.
  FakeRouter() { platform::SetWindowMessageRouter(this); }
  ~FakeRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool PostRequest(platform::WindowHandle hWnd, std::unique_ptr<platform::WindowRequest> request) override {
    if (!m_bAccept) return false;
    // The payload is moved out below, since the request itself is destroyed when this call ends.
    auto* payload = platform::TypedRequest<master_window::Request>::From(*request);
    if (!payload) return false;
    m_posted.push_back({hWnd, std::move(*payload)});
    return true;
  }

  bool m_bAccept = true;
  std::vector<SPosted> m_posted;
};

TEST(ShellLog, PostsLinesAndClearToTheWindow) {
  FakeRouter router;
  CShellLog log;
  log.m_strText = L"line";
  EXPECT_FALSE(log.Post());  // no window yet
  EXPECT_FALSE(log.Clear());
  EXPECT_TRUE(router.m_posted.empty());

  log.SetWindow(7);
  EXPECT_TRUE(log.Post(L" and more"));
  EXPECT_TRUE(log.Clear());
  ASSERT_EQ(router.m_posted.size(), 2u);
  EXPECT_EQ(router.m_posted[0].hWnd, 7u);
  const auto* line = std::get_if<master_window::SLogLine>(&router.m_posted[0].request);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->m_strText, L"line and more");
  EXPECT_TRUE(line->m_bEchoed);
  EXPECT_TRUE(std::holds_alternative<master_window::SClearLog>(router.m_posted[1].request));
}

TEST(ShellLog, RefusedPostReportsFailure) {
  FakeRouter router;
  router.m_bAccept = false;
  CShellLog log;
  log.SetWindow(7);
  log.m_strText = L"lost";
  EXPECT_FALSE(log.Post());
}

}  // namespace
