#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/core/return_codes.h"
#include "shell/core/shell_messages.h"
#include "shell/items/lock_owner.h"

class CItem;

namespace dialogs {

// Codes a control reports to its dialog, which hands them to the owning
// shell with the control's index in place of its window id.
inline constexpr uint32_t kNotifyUpdate = 0x1005;   // the value changed
inline constexpr uint32_t kNotifyCommand = 0x1006;  // an action
inline constexpr uint32_t kNotifyValue = 0x1007;    // a clicked value
inline constexpr uint32_t kNotifyKey = 0x100D;      // a key a control let through
// The dialog's OK (Enter) and Cancel (Escape), reported with window id -1.
inline constexpr uint32_t kNotifyOkay = 0x1008;
inline constexpr uint32_t kNotifyCancel = 0x1009;

// Window ids: 1000 + index for a control, 2000 + index for its label.
inline constexpr int kFirstControlId = 1000;
inline constexpr int kFirstLabelId = 2000;

// Return codes of transfers between controls and variables.
inline constexpr int kItemLocked = rc::kGuiTransferLocked;
inline constexpr int kBadSliderValue = rc::kBadSliderValue;

// The dialog has no owning shell in hand: no variable or item is reached.
inline constexpr int kNoOwningShell = -1;

// The rows of a TABLE item as a list shows them.
struct STableRows {
  std::vector<std::wstring> m_texts;
  std::vector<bool> m_tagged;
};

// What the controls of a dialog need of it: the owning shell's variables
// and TABLE items, and a way to report the user's actions. Everything is
// called in the GUI thread.
class IControlHost {
 public:
  virtual ~IControlHost() = default;
  // The variable's text (empty when the shell has no such variable), or
  // none when the dialog has no owning shell.
  virtual std::optional<std::wstring> GetOwnerVariable(const std::wstring& name) = 0;
  virtual void SetOwnerVariable(const std::wstring& name, const std::wstring& text) = 0;
  // A TABLE item's rows read under its lock: 0; kItemLocked when the lock
  // stays taken for 100 ms; -1 when there is no such item.
  virtual int ReadTable(const std::wstring& name, STableRows& rows) = 0;
  // Tags the rows marked true and untags the others: 0, kItemLocked, -1.
  virtual int WriteTableTags(const std::wstring& name, const std::vector<bool>& tagged) = 0;
  // A line for the program's log; false when it cannot be written now
  // (no owning shell in hand, or its log is busy).
  virtual bool LogLine(const std::wstring& line) = 0;
  // An item of the owning shell during a transfer (the shell waits
  // meanwhile): none outside one, or when the shell has no such item of that
  // type code.
  virtual CItem* FindOwnerItem(const std::wstring& name, int type) = 0;
  // Whom a transfer locks shared items for: the owning shell (kNone
  // outside a transfer).
  virtual LockOwner OwnerLock() = 0;
  // Hands a value to the owning shell, which stores it in its own thread.
  virtual void PostOwnerValue(shell_msg::SControlValue value) = 0;
  // A user action on the control with that window id. kNotifyValue
  // carries a value; kNotifyKey a key code (with Ctrl and Shift bits).
  virtual void OnControlNotify(uint32_t code, int windowId, double value) = 0;
  // The end of a cell edit (0x100E to 0x1011) with its text, which begins
  // with the list's window id.
  virtual void OnCellEditNotify(uint32_t code, const std::wstring& text) = 0;
  // Whether the Return coming up in the control with that window id went
  // down in it as its command (CSPCtrl::CommandsOnReturn); true once per press.
  virtual bool TakeReturnPress(int windowId) = 0;
};

}  // namespace dialogs
