#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/messages/thread_messages.h"

// The thread messages a shell takes; each that concerns the macro becomes a
// "#MSG" text whose third word is the message's name.
namespace shell_msg {

inline constexpr uint32_t kFirst = 0x1001;
inline constexpr uint32_t kExit = 0x1001;
inline constexpr uint32_t kRun = 0x1002;
inline constexpr uint32_t kTimer = 0x1004;
inline constexpr uint32_t kUpdate = 0x1005;
inline constexpr uint32_t kCommand = 0x1006;
inline constexpr uint32_t kValue = 0x1007;
inline constexpr uint32_t kOkay = 0x1008;
inline constexpr uint32_t kCancel = 0x1009;
inline constexpr uint32_t kPopup = 0x100A;
inline constexpr uint32_t kCmStat = 0x100B;
inline constexpr uint32_t kCmItem = 0x100C;
inline constexpr uint32_t kKey = 0x100D;
inline constexpr uint32_t kCellEdited = 0x100E;
inline constexpr uint32_t kCellCancelled = 0x100F;
inline constexpr uint32_t kCellEditedBackTab = 0x1010;
inline constexpr uint32_t kCellEditedTab = 0x1011;
inline constexpr uint32_t kDeviceExit = 0x1012;
inline constexpr uint32_t kDeviceStop = 0x1013;
inline constexpr uint32_t kMinimize = 0x1015;
inline constexpr uint32_t kRestore = 0x1016;
inline constexpr uint32_t kMaximize = 0x1017;
inline constexpr uint32_t kClose = 0x1018;
inline constexpr uint32_t kPortSync = 0x1019;
inline constexpr uint32_t kPortData = 0x101A;
inline constexpr uint32_t kTrace = 0x101C;
inline constexpr uint32_t kMsSelect = 0x101D;
inline constexpr uint32_t kMsDeselect = 0x101E;
inline constexpr uint32_t kMsUpdate = 0x101F;
inline constexpr uint32_t kMsResizing = 0x1020;
inline constexpr uint32_t kMsCommand = 0x1021;
inline constexpr uint32_t kWheel = 0x1022;
inline constexpr uint32_t kDataSetLoaded = 0x1023;
inline constexpr uint32_t kToolCommand = 0x1024;
inline constexpr uint32_t kToolCheck = 0x1025;
inline constexpr uint32_t kToolUncheck = 0x1026;
inline constexpr uint32_t kMenuCommand = 0x1027;
inline constexpr uint32_t kJoystickButton = 0x1028;
inline constexpr uint32_t kJoystickPov = 0x1029;
inline constexpr uint32_t kDropFile = 0x102A;
inline constexpr uint32_t kDdeDisconnected = 0x102B;
inline constexpr uint32_t kDdeAdviseData = 0x102C;
inline constexpr uint32_t kIpSend = 0x102D;
inline constexpr uint32_t kIpReceive = 0x102E;
inline constexpr uint32_t kIpError = 0x102F;
inline constexpr uint32_t kLast = 0x102F;
// Socket events of IP items, outside the macro's range: wParam the socket's
// id, lParam the event and error (platform::TcpSocket).
inline constexpr uint32_t kSocketEvent = 0x1040;
// What a dialog's control stores between transfers (a right click names the
// item under the mouse): the shell stores it in its own thread, where its
// frame variables live, before it takes the dialog's next message. lParam
// is the dialog's item; the payload an SControlValue.
inline constexpr uint32_t kStoreControlValue = 0x1041;

// Payloads: what a message carries beyond a number, one struct per kind.
// A message owns its payload (platform::ThreadMessage::payload); wParam is
// then 0.

// The text of VALUE, the four CELL... messages, DATASETLOADED and IP ERROR.
struct SText {
  std::wstring m_strText;
};

// RUN: a command line from a shell. The sender is named when it posts: a
// shell that ends at once has left the registry before its message is read.
struct SCommandLine {
  std::wstring m_strSender;
  std::wstring m_strText;
};

// TRACE: a shell asks for debug mode, with a break at once or without; the
// sender is named as in RUN.
struct STraceRequest {
  std::wstring m_strSender;
  bool m_bBreak = false;
};

// KEY: a key pressed on a window of the shell.
struct SKey {
  uint16_t m_nKeyCode = 0;  // the virtual key
  bool m_bControl = false;
  bool m_bShift = false;
  // The number the macro sees: the key, Ctrl as 0x10000, Shift as 0x20000.
  int32_t Number() const { return m_nKeyCode | (m_bControl ? 0x10000 : 0) | (m_bShift ? 0x20000 : 0); }
};

// WHEEL: the mouse wheel turned over a display.
struct SWheel {
  int16_t m_nDelta = 0;  // signed, 120 a notch
  bool m_bControl = false;
  bool m_bShift = false;
  bool m_bLeftButton = false;
  bool m_bRightButton = false;
  // The number the macro sees: the delta in the high 16 bits, the left
  // button, right button, Shift and Ctrl as bits 0 to 3.
  int32_t Number() const {
    const uint32_t nFlags = (m_bLeftButton ? 1u : 0u) | (m_bRightButton ? 2u : 0u) | (m_bShift ? 4u : 0u) |
                            (m_bControl ? 8u : 0u);
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(m_nDelta)) << 16) | nFlags);
  }
};

// DROPFILE: the files dropped; the shell makes the TABLE item of their names
// when it takes the message.
struct SDroppedFiles {
  std::vector<std::wstring> m_paths;
};

// DDEADVISEDATA: the DDE item's name, the format's name and what came, for
// one advise loop, named by the identity the conversation item gave it (0:
// none); the item fills in the index of that loop's advise entry (-1 when
// it has ended), and the name as the entry spells it, before the message
// text is made.
struct SAdviseData {
  std::wstring m_strItem;
  std::wstring m_strFormat;
  bool m_bHasData = false;
  std::string m_data;
  int32_t m_nAdvise = -1;
  uint64_t m_nLoop = 0;
};

// STORECONTROLVALUE: a variable's new text, or the rows a TABLE item gets.
struct SControlValue {
  std::wstring m_strName;  // the variable or the TABLE item
  bool m_bTable = false;
  std::vector<std::wstring> m_texts;  // the text (one), or the rows
};

using Payload =
    std::variant<SText, SCommandLine, STraceRequest, SKey, SWheel, SDroppedFiles, SAdviseData, SControlValue>;

// The message's payload when it is a Kind; null otherwise.
template <class Kind>
Kind* PayloadOf(const platform::ThreadMessage& msg) {
  Payload* pPayload = msg.PayloadAs<Payload>();
  return pPayload ? std::get_if<Kind>(pPayload) : nullptr;
}

// The name of a message from kFirst to kLast; none otherwise.
const wchar_t* GetName(uint32_t nMessage);

}  // namespace shell_msg
