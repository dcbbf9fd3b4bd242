#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dialogs/controls/control_info.h"
#include "display_items/control_requests.h"
#include "display_items/font_record.h"
#include "platform/messages/window_requests.h"
#include "shell/items/argument_parsers.h"

// What a MENU item asks of its display's dialog, sent to the display and
// handed on to whichever dialog it hosts at that moment. Control indexes
// are the script's (0 to 999); -1 stands for the dialog as a whole.
class CShell;

namespace dialog_req {

// A control's font, or the dialog's (index -1, only before it is shown);
// the height in tenths of a point.
struct SSetFont {
  int32_t m_nIndex = -1;
  SFontRecord m_font;
};
// Margins in dialog units; a negative one keeps the margin.
struct SSetMargins {
  double m_dLeft = -1.0, m_dTop = -1.0, m_dRight = -1.0, m_dBottom = -1.0;
};
// Defines popup m_strName (a new one, or the same name's items replaced).
struct SDefinePopup {
  std::wstring m_strName;
  std::vector<std::wstring> m_items;
};
// Popup item code (popup index x 100 + item number); -1 keeps a state.
struct SSetPopupItemState {
  int32_t m_nCode = 0;
  int32_t m_nEnable = -1;
  int32_t m_nCheck = -1;
};
// Answered before the popups go.
struct SDeleteAllPopups {};
// Shows a popup at the last context-menu point; answered before it opens.
struct STrackPopup {
  bool m_bByName = false;
  int32_t m_nNumber = 0;
  std::wstring m_strName;
};
// 0 added, 1 refused.
struct SAddControl {
  dialogs::SControlInfo m_info;
  int32_t m_nResult = 0;
};
// State, text, colours and transfer of m_nCount controls from m_nIndex
// (index -1: the whole dialog, where only the transfer and layout apply).
struct SSetControlStates {
  enum Transfer : int32_t { kNone = -1, kGet = 0, kPut = 1 };
  enum Layout : int32_t { kNoLayout = 0, kLayoutAll = 1, kLayoutVisible = 2 };
  int32_t m_nIndex = -1;
  int32_t m_nCount = 1;
  int32_t m_nLayout = kNoLayout;
  int32_t m_nState = -1;  // -1 unchanged, 1 hidden, 2 visible and disabled, 3 enabled
  std::optional<std::wstring> m_text;
  int32_t m_nTransfer = kNone;
  int32_t m_nTextColorFlag = -1;  // -1 unchanged, 0 off, 1 m_textColor
  ColorRef m_textColor = 0;
  int32_t m_nBackColorFlag = -1;
  ColorRef m_backColor = 0;
  // The shell that waits for the transfer: the controls read and write its
  // variables meanwhile.
  CShell* m_pShell = nullptr;
  // The largest transfer code of the controls, else 0.
  int32_t m_nResult = 0;
};
// A button's or static's bitmap: a toolbar image or a file.
struct SSetBitmap {
  int32_t m_nIndex = 0;
  bool m_bFromFile = false;
  uint32_t m_nButton = 0;
  std::wstring m_strPath;
  std::optional<std::wstring> m_tooltip;
};
// Gives the control (-1: the dialog) the focus; answered first.
struct SSetFocus {
  int32_t m_nIndex = -1;
};
// The focused control's index, -1 for none.
struct SGetFocus {
  int32_t m_nIndex = -1;
};
// What the MENU item's readers tell.
struct SGetInfo {
  int32_t m_nHighestIndex = -1;
  int32_t m_nWindowCount = 0;  // controls and labels, at most 255
  bool m_bAnswered = false;
  bool m_bWindow = false;  // the dialog has been shown once
  bool m_bVisible = false;
  bool m_bEnabled = false;
};

// Whether control m_nIndex, a list view, edits a cell: 1 or 0; -1 when it
// is no list view or not there.
struct SGetCellEditing {
  int32_t m_nIndex = 0;
  int32_t m_nResult = -1;
};

using Request = std::variant<SSetFont, SSetMargins, SDefinePopup, SSetPopupItemState, SDeleteAllPopups,
                             STrackPopup, SAddControl, SSetControlStates, SSetBitmap, SSetFocus, SGetFocus,
                             SGetInfo, control_req::SConnectControl, control_req::SStartCellEdit,
                             control_req::SEditorFunction, SGetCellEditing>;
using TypedRequest = platform::TypedRequest<Request>;

}  // namespace dialog_req
