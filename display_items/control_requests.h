#pragma once

#include <cstdint>
#include <variant>

#include "platform/messages/window_requests.h"

class CSPOut;

// What shells ask of a display's hosted dialog about its controls, sent to
// the display and handed on to the dialog. Control indexes are the script's
// (0 to 999).
namespace control_req {

// Connecting a control that is not there (list and editor functions give
// rc::kNoSuchControl).
inline constexpr int32_t kNoControl = 1;

// Feeds the control from an output port (none: cuts it off); 0 connected,
// 2 refused, kNoControl.
struct SConnectControl {
  int32_t m_nIndex = 0;
  CSPOut* m_pOutput = nullptr;
  bool m_bSpu = false;
  int32_t m_nResult = 0;
};
// Starts editing a cell of a list control; 186 when it edits already
// (unless forced), 463 when the control is no list, rc::kNoSuchControl.
struct SStartCellEdit {
  int32_t m_nIndex = 0;
  int32_t m_nColumn = 0;
  int32_t m_nRow = 0;
  bool m_bForce = false;
  int32_t m_nResult = 0;
};
// A function of an editor control (kEditorLineLimit: the most lines its
// output keeps); 463 when the control is no editor, 464 refused, 465 no
// such function, rc::kNoSuchControl.
inline constexpr int32_t kEditorLineLimit = 1;
struct SEditorFunction {
  int32_t m_nIndex = 0;
  int32_t m_nFunction = 0;
  int32_t m_nLimit = 0;
  int32_t m_nResult = 0;
};

using Request = std::variant<SConnectControl, SStartCellEdit, SEditorFunction>;
using TypedRequest = platform::TypedRequest<Request>;

}  // namespace control_req
