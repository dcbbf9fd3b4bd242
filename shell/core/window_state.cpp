/*
 * Turns a window's state into the numbers and words that scripts see, and sets its rectangle. Each
 * function first tests for a live window and has its own answer for none, such as "NOWINDOW", "-1"
 * or "*". The text functions build on the numeric ones, whose results index the word tables.
 */
#include "shell/core/window_state.h"

#include <algorithm>

#include "shell/core/keyword_table.h"

namespace {

bool IsLive(const CWindowStateAccess* window) { return window && window->IsWindow(); }

// Sums and differences of coordinates, held within 32 bits.
int32_t Clamped(int64_t value) {
  // A sum such as 2147483647 + 10 stays at 2147483647 and does not wrap to a negative coordinate.
  // Callers must widen to 64 bits before they add or subtract.
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Index by the visibility number: bit 0 enabled, bit 1 visible.
const wchar_t* const kModeWords[] = {L"HIDDEN", L"HIDDEN", L"VISIBLE", L"ENABLED"};
// Indexed by the result of GetWindowShowState, 0 to 3, so the order here and the numbers there
// must change together.
const wchar_t* const kShowWords[] = {L"MINIMIZED", L"RESTORED", L"MAXIMIZED", L"SHOW", nullptr};
// Each word stands once, so a position here is not a visibility number as in the table above.
const wchar_t* const kWindowModeWords[] = {L"NOWINDOW", L"HIDDEN", L"VISIBLE", L"ENABLED", nullptr};

}  // namespace

std::span<const wchar_t* const> WindowModeWords() { return ListWords(kWindowModeWords); }

std::span<const wchar_t* const> WindowShowStateWords() { return ListWords(kShowWords); }

// No window and a hidden, disabled one both give 0, which is why GetWindowModeText tests for a
// live window itself.
int32_t GetWindowVisibility(const CWindowStateAccess* window) {
  if (!IsLive(window)) return 0;
  return (window->IsEnabled() ? 1 : 0) + (window->IsVisible() ? 2 : 0);
}

std::wstring GetWindowModeText(const CWindowStateAccess* window) {
  if (!IsLive(window)) return L"NOWINDOW";
  // Enabled but not visible gives 1, "HIDDEN"; visible but disabled gives 2, "VISIBLE"; both
  // together give 3, "ENABLED".
  return kModeWords[GetWindowVisibility(window)];
}

int32_t GetWindowShowState(const CWindowStateAccess* window) {
  if (!IsLive(window)) return -1;
  switch (window->GetPlacement().m_nShowCommand) {
    case kShowMaximized:
      return 2;
    case kShowNormal:
      return 3;
    case kShowMinimized:
      return 0;
    default:
      // Any other show command counts as restored.
      return 1;
  }
}

std::wstring GetWindowShowStateText(const CWindowStateAccess* window) {
  const int32_t state = GetWindowShowState(window);
  // The -1 for no window must be caught before it is used as an index.
  return state < 0 ? L"NOWINDOW" : kShowWords[state];
}

SWindowRect GetWindowRectPlacement(const CWindowStateAccess* window) {
  if (!IsLive(window)) return {};
  const SWindowPlacement placement = window->GetPlacement();
  // Edges become a size: left 100 and right 400 give width 300.
  return {placement.m_nLeft, placement.m_nTop, Clamped(int64_t{placement.m_nRight} - placement.m_nLeft),
          Clamped(int64_t{placement.m_nBottom} - placement.m_nTop)};
}

std::wstring GetWindowRectText(const CWindowStateAccess* window) {
  const SWindowRect rect = GetWindowRectPlacement(window);
  return std::to_wstring(rect.m_nX) + L' ' + std::to_wstring(rect.m_nY) + L' ' + std::to_wstring(rect.m_nWidth) +
         L' ' + std::to_wstring(rect.m_nHeight);
}

void SetWindowRectPlacement(CWindowStateAccess* window, const SWindowRect& rect) {
  if (!IsLive(window)) return;
  // Starting from the current placement keeps the fields that are not set here.
  SWindowPlacement placement = window->GetPlacement();
  placement.m_nLeft = rect.m_nX;
  placement.m_nTop = rect.m_nY;
  placement.m_nRight = Clamped(int64_t{rect.m_nX} + rect.m_nWidth);
  placement.m_nBottom = Clamped(int64_t{rect.m_nY} + rect.m_nHeight);
  // The show command is set along with the rectangle, so a minimized or maximized window is asked
  // to return to its normal state.
  placement.m_nShowCommand = kShowNormal;
  window->SetPlacement(placement);
}

std::wstring GetWindowTitleText(const CWindowStateAccess* window) {
  std::wstring title = IsLive(window) ? window->GetText() : std::wstring();
  // A live window with an empty title gives the same "*" as no window.
  return title.empty() ? L"*" : title;
}

std::wstring GetForegroundText(const CWindowStateAccess* window) {
  if (!IsLive(window)) return L"-1";
  return window->IsForeground() ? L"1" : L"0";
}
