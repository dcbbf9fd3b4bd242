#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "display_items/picture_requests.h"
#include "platform/messages/window_requests.h"

class CItem;
class CShell;
struct SGraphAppearance;
struct SDisplayLayout;

// What shell threads ask a display window to do, each sent through the one
// GUI-thread path and answered there. Results stay 0 (or null) when the
// window is gone or goes before answering. Graphs are named by their
// window handles.
namespace display_req {

// A graph in a cell position (pane 0 or 1 of a two-pane cell), its messages
// sent for the item m_pSender; m_hGraph stays 0 when the place is refused.
struct SCreateGraph {
  int32_t m_nCell = 0;
  int32_t m_nPane = 0;
  uint32_t m_nFlags = 0;
  const void* m_pSender = nullptr;
  platform::WindowHandle m_hGraph = 0;
};
struct SRemoveGraph {
  platform::WindowHandle m_hGraph = 0;
};
struct SGetLayout {
  std::shared_ptr<SDisplayLayout> m_pResult;
};
struct SCommitLayout {
  bool m_bApply = false;
};
struct SGetAppearance {
  std::shared_ptr<SGraphAppearance> m_pResult;
};
struct SCommitAppearance {
  bool m_bApply = false;
};
// Moves the window's normal rectangle (not in full screen).
struct SSetPlacement {
  int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
};
// The window's normal rectangle.
struct SGetPlacement {
  int32_t m_nX = 0, m_nY = 0, m_nWidth = 0, m_nHeight = 0;
};
struct SShowAndEnable {
  bool m_bShow = false;
  bool m_bEnable = false;
  bool m_bForeground = false;
};
enum class ShowState : uint8_t { kMinimized, kRestored, kMaximized, kShown };
struct SSetShowState {
  ShowState m_state = ShowState::kShown;
};
struct SCenter {};
struct SSetCaption {
  std::wstring m_strCaption;
};
// The active graph (0: none, or not a graph display); with m_hActivate
// first made the active one and focused.
struct SActivateGraph {
  platform::WindowHandle m_hActivate = 0;
  platform::WindowHandle m_hResult = 0;
};
// Buttons 4001-4099 are commands, 0 separators, others skipped.
struct SCreateToolBar {
  int32_t m_nId = 0;
  std::wstring m_strName;
  std::vector<int32_t> m_buttons;
  int32_t m_nResult = 0;  // 1 made, 0 no command button
};
struct SDestroyToolBar {
  int32_t m_nId = 0;
};
struct SShowToolBar {
  int32_t m_nId = 0;
  bool m_bShow = false;
};
// -1 leaves a state as it is, 0 clears, 1 sets.
struct SSetToolBarButton {
  int32_t m_nCommand = 0;
  int32_t m_nEnable = -1;
  int32_t m_nCheck = -1;
  int32_t m_nCheckStyle = -1;
  int32_t m_nResult = 0;
};
// One more popup of the menu bar, titled m_strName.
struct SBuildMenu {
  std::wstring m_strName;
  std::vector<std::wstring> m_items;
};
// An item code is popup index x 100 + item number.
struct SSetMenuItemState {
  int32_t m_nCode = 0;
  int32_t m_nEnable = -1;
  int32_t m_nCheck = -1;
  int32_t m_nResult = 0;
};
struct SRemoveMenu {
  int32_t m_nResult = 0;
};
// The modes of a display's dialog pane, in the order of a MENU item's
// window states (NOWINDOW, INVISIBLE, VISIBLE, ENABLED).
enum EDialogPaneMode : int32_t { kPaneNewDialog, kPaneHidden, kPaneShownDisabled, kPaneShownEnabled };
// Shows the dialog pane (when m_bShow) and sets its mode (EDialogPaneMode,
// others change nothing). Controls made meanwhile read the items of
// m_pShell, the shell that waits.
struct SSetDialogPane {
  bool m_bShow = false;
  int32_t m_nMode = 0;
  CShell* m_pShell = nullptr;
  int32_t m_nResult = 0;
};
// The graph windows as laid out, per cell: the height of the window in pane
// 0 (or of the cell's one graph; 0 without), and for a cell of two graphs
// the widths of both windows (0 otherwise).
struct SMeasureCells {
  std::vector<int32_t> m_heights;
  std::vector<int32_t> m_leftWidths, m_rightWidths;
};
// The MENU item that the hosted dialog's messages name (none: they are dropped).
struct SSetDialogSender {
  const CItem* m_pSender = nullptr;
};
// The hosted dialog: its MENU item and its window's state (no window until
// it was first shown).
struct SGetDialogState {
  const CItem* m_pSender = nullptr;
  bool m_bWindow = false;
  bool m_bVisible = false;
  bool m_bEnabled = false;
  bool m_bDialogOnly = false;  // a display of type 1 or 2, or without graph cells
};
// Answered after everything sent before.
struct SSync {};
using picture_req::SCopyToClipboard;
using picture_req::SGetClientSize;
using picture_req::SPrint;
using picture_req::SSaveToFile;

using Request = std::variant<SCreateGraph, SRemoveGraph, SGetLayout, SCommitLayout, SGetAppearance, SCommitAppearance,
                             SSetPlacement, SGetPlacement, SShowAndEnable, SSetShowState, SCenter, SSetCaption,
                             SActivateGraph, SCreateToolBar, SDestroyToolBar, SShowToolBar, SSetToolBarButton,
                             SBuildMenu, SSetMenuItemState, SRemoveMenu, SSetDialogPane, SMeasureCells,
                             SSetDialogSender, SGetDialogState, SSync, SCopyToClipboard, SSaveToFile,
                             SGetClientSize, SPrint>;
using TypedRequest = platform::TypedRequest<Request>;

}  // namespace display_req
