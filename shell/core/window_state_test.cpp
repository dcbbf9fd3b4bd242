/*
 * Runs the window state getters and the one setter against a fake window held in plain fields.
 * Each test sets those fields, calls the free functions through the access interface and compares
 * numbers and texts. A write through SetPlacement lands in m_placement, so a test can check it in
 * the field or read it back through a getter.
 */
#include "shell/core/window_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <tuple>

namespace {

struct CFakeWindow : CWindowStateAccess {
  bool IsWindow() const override { return m_bAlive; }
  bool IsEnabled() const override { return m_bEnabled; }
  bool IsVisible() const override { return m_bVisible; }
  SWindowPlacement GetPlacement() const override { return m_placement; }
  void SetPlacement(const SWindowPlacement& placement) override { m_placement = placement; }
  std::wstring GetText() const override { return m_strText; }
  bool IsForeground() const override { return m_bForeground; }

  bool m_bAlive = true, m_bEnabled = false, m_bVisible = false, m_bForeground = false;
  // Right and bottom are edges, not sizes: this default reads back as position 10, 20 with width
  // 110 - 10 = 100 and height 70 - 20 = 50.
  SWindowPlacement m_placement{kShowNormal, 10, 20, 110, 70};
  std::wstring m_strText;
};

TEST(WindowState, VisibilityAndMode) {
  const std::tuple<bool, bool, int32_t, const wchar_t*> cases[] = {
      {false, false, 0, L"HIDDEN"},  // a live window is never "NOWINDOW"
      {true, false, 1, L"HIDDEN"},
      {false, true, 2, L"VISIBLE"},
      {true, true, 3, L"ENABLED"},
  };
  for (const auto& [enabled, visible, number, word] : cases) {
    CFakeWindow window;
    window.m_bEnabled = enabled;
    window.m_bVisible = visible;
    EXPECT_EQ(GetWindowVisibility(&window), number);
    EXPECT_EQ(GetWindowModeText(&window), word);
  }
}

TEST(WindowState, ShowStates) {
  // Commands 1, 9 and 0 match none of the three named show commands and must fall back to state 1,
  // RESTORED.
  const std::tuple<int32_t, int32_t, const wchar_t*> cases[] = {
      {kShowMaximized, 2, L"MAXIMIZED"}, {kShowNormal, 3, L"SHOW"}, {kShowMinimized, 0, L"MINIMIZED"},
      {1, 1, L"RESTORED"},               {9, 1, L"RESTORED"},       {0, 1, L"RESTORED"},
  };
  for (const auto& [command, state, word] : cases) {
    CFakeWindow window;
    window.m_placement.m_nShowCommand = command;
    EXPECT_EQ(GetWindowShowState(&window), state) << command;
    EXPECT_EQ(GetWindowShowStateText(&window), word) << command;
  }
}

TEST(WindowState, WithoutAWindow) {
  CFakeWindow gone;
  gone.m_bAlive = false;
  // Every flag and the title are set on the dead window, so a getter that skipped the IsWindow
  // check would show it, for example with visibility 3 or the text "title".
  gone.m_bVisible = gone.m_bEnabled = gone.m_bForeground = true;
  gone.m_strText = L"title";
  // The cast gives both list elements the same pointer type; a bare nullptr would keep the list's
  // type from being deduced.
  for (CFakeWindow* window : {static_cast<CFakeWindow*>(nullptr), &gone}) {
    EXPECT_EQ(GetWindowVisibility(window), 0);
    EXPECT_EQ(GetWindowModeText(window), L"NOWINDOW");
    EXPECT_EQ(GetWindowShowState(window), -1);
    EXPECT_EQ(GetWindowShowStateText(window), L"NOWINDOW");
    EXPECT_EQ(GetWindowRectText(window), L"-1 -1 -1 -1");
    EXPECT_EQ(GetWindowTitleText(window), L"*");
    EXPECT_EQ(GetForegroundText(window), L"-1");
    // With null this call must simply return. With the dead window it must store nothing, which
    // the check after the loop confirms: left is still 10, not 1.
    SetWindowRectPlacement(window, {1, 2, 3, 4});
  }
  EXPECT_EQ(gone.m_placement.m_nLeft, 10);
}

TEST(WindowState, PlacementRoundTrip) {
  CFakeWindow window;
  // Starting minimized makes the later kShowNormal check meaningful, since the setter has to
  // change the command.
  window.m_placement.m_nShowCommand = kShowMinimized;
  EXPECT_EQ(GetWindowRectText(&window), L"10 20 100 50");
  // The size is turned back into edges: right is -5 + 300 = 295 and bottom is 7 + 200 = 207.
  SetWindowRectPlacement(&window, {-5, 7, 300, 200});
  EXPECT_EQ(window.m_placement.m_nShowCommand, kShowNormal);
  EXPECT_EQ(window.m_placement.m_nRight, 295);
  EXPECT_EQ(window.m_placement.m_nBottom, 207);
  EXPECT_EQ(GetWindowRectText(&window), L"-5 7 300 200");
}

TEST(WindowState, ExtremeCoordinatesStayWithin32Bits) {
  CFakeWindow window;
  // Both sums leave the 32-bit range, one above and one below, and must stop at the nearest limit
  // instead of wrapping round.
  SetWindowRectPlacement(&window, {INT32_MAX - 1, INT32_MIN, 100, -100});
  EXPECT_EQ(window.m_placement.m_nRight, INT32_MAX);
  EXPECT_EQ(window.m_placement.m_nBottom, INT32_MIN);
  // The true width, INT32_MAX - INT32_MIN, is about twice the largest int32_t, so the getter has
  // to clamp it too.
  window.m_placement = {kShowNormal, INT32_MIN, 0, INT32_MAX, 0};
  EXPECT_EQ(GetWindowRectPlacement(&window).m_nWidth, INT32_MAX);
}

TEST(WindowState, TitleAndForeground) {
  CFakeWindow window;
  EXPECT_EQ(GetWindowTitleText(&window), L"*");
  window.m_strText = L"Spectrum 1";
  EXPECT_EQ(GetWindowTitleText(&window), L"Spectrum 1");
  EXPECT_EQ(GetForegroundText(&window), L"0");
  window.m_bForeground = true;
  EXPECT_EQ(GetForegroundText(&window), L"1");
}

}  // namespace
