#pragma once

#include <cstdint>
#include <string>

// The thread messages a shell takes; each that concerns the macro becomes a
// "#MSG" text whose third word is the message's name.
namespace shell_msg {

inline constexpr uint32_t kFirst = 0x1001;
inline constexpr uint32_t kExit = 0x1001;
inline constexpr uint32_t kRun = 0x1002;
inline constexpr uint32_t kTimer = 0x1004;
inline constexpr uint32_t kValue = 0x1007;
inline constexpr uint32_t kCancel = 0x1009;
inline constexpr uint32_t kPopup = 0x100A;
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
inline constexpr uint32_t kWheel = 0x1022;
inline constexpr uint32_t kDataSetLoaded = 0x1023;
inline constexpr uint32_t kToolCommand = 0x1024;
inline constexpr uint32_t kToolCheck = 0x1025;
inline constexpr uint32_t kToolUncheck = 0x1026;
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

// The payload of kDdeAdviseData: the DDE item's name and what came; the
// conversation item fills in the index of its advise entry before the
// message text is made.
struct SAdviseData {
  std::wstring m_strItem;
  bool m_bHasData = false;
  std::string m_data;
  int32_t m_nAdvise = -1;
};

// The name of a message from kFirst to kLast; none otherwise.
const wchar_t* GetName(uint32_t nMessage);
// Messages whose wParam is a heap std::wstring that the taker frees.
bool CarriesText(uint32_t nMessage);

}  // namespace shell_msg
