#include "shell/core/shell_log.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct SPosted {
  platform::WindowHandle hWnd;
  uint32_t nMessage;
  uintptr_t wParam;
  std::unique_ptr<std::wstring> pLine;
};

class FakeRouter : public platform::WindowMessageRouter {
 public:
  FakeRouter() { platform::SetWindowMessageRouter(this); }
  ~FakeRouter() override { platform::SetWindowMessageRouter(nullptr); }
  bool Post(platform::WindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    if (!m_bAccept) return false;
    m_posted.push_back({hWnd, message, wParam, std::unique_ptr<std::wstring>(reinterpret_cast<std::wstring*>(lParam))});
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
  EXPECT_EQ(router.m_posted[0].nMessage, 0x1003u);
  EXPECT_EQ(router.m_posted[0].wParam, 0u);
  EXPECT_EQ(*router.m_posted[0].pLine, L"line and more");
  EXPECT_EQ(router.m_posted[1].wParam, 1u);
  EXPECT_EQ(router.m_posted[1].pLine, nullptr);
}

TEST(ShellLog, RefusedPostReportsFailure) {
  FakeRouter router;
  router.m_bAccept = false;
  CShellLog log;
  log.SetWindow(7);
  log.m_strText = L"lost";
  EXPECT_FALSE(log.Post());  // the line is freed here; a leak checker would notice otherwise
}

}  // namespace
