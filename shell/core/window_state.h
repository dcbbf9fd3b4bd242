#pragma once

#include <cstdint>
#include <span>
#include <string>

// Texts and numbers of a window's state and placement for macros. The window
// layer reaches a live window through CWindowStateAccess; a null access, or
// one whose window has gone, stands for "no window".

// Show commands of a placement, with their Windows values.
inline constexpr int32_t kShowMaximized = 3;
inline constexpr int32_t kShowNormal = 5;
inline constexpr int32_t kShowMinimized = 6;

struct SWindowPlacement {
  int32_t m_nShowCommand = kShowNormal;
  // The normal-position rectangle.
  int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
};

class CWindowStateAccess {
 public:
  virtual ~CWindowStateAccess() = default;
  virtual bool IsWindow() const = 0;
  virtual bool IsEnabled() const = 0;
  virtual bool IsVisible() const = 0;
  virtual SWindowPlacement GetPlacement() const = 0;
  virtual void SetPlacement(const SWindowPlacement& placement) = 0;
  virtual std::wstring GetText() const = 0;
  virtual bool IsForeground() const = 0;
};

struct SWindowRect {
  int32_t m_nX = -1, m_nY = -1, m_nWidth = -1, m_nHeight = -1;
};

// 0 without a window, else 1 when enabled plus 2 when visible.
int32_t GetWindowVisibility(const CWindowStateAccess* window);
// "NOWINDOW", or "HIDDEN", "VISIBLE", "ENABLED" for the visibility numbers
// 0 and 1, 2, 3 ("HIDDEN" whether enabled or not).
std::wstring GetWindowModeText(const CWindowStateAccess* window);
// NOWINDOW HIDDEN VISIBLE ENABLED: the window modes commands set, indexed by
// visibility number.
std::span<const wchar_t* const> WindowModeWords();
// 0 minimized, 1 restored, 2 maximized, 3 shown; -1 without a window.
int32_t GetWindowShowState(const CWindowStateAccess* window);
// "MINIMIZED", "RESTORED", "MAXIMIZED", "SHOW", or "NOWINDOW".
std::wstring GetWindowShowStateText(const CWindowStateAccess* window);
// MINIMIZED RESTORED MAXIMIZED SHOW, indexed by show state.
std::span<const wchar_t* const> WindowShowStateWords();
// The normal-position rectangle as x, y, width, height; -1 each without a window.
SWindowRect GetWindowRectPlacement(const CWindowStateAccess* window);
// The same as "x y width height".
std::wstring GetWindowRectText(const CWindowStateAccess* window);
// Moves the normal-position rectangle and shows the window normally.
void SetWindowRectPlacement(CWindowStateAccess* window, const SWindowRect& rect);
// The window's title; "*" when it is empty or there is no window.
std::wstring GetWindowTitleText(const CWindowStateAccess* window);
// "1" when the window is in the foreground, "0" when not, "-1" without a window.
std::wstring GetForegroundText(const CWindowStateAccess* window);
