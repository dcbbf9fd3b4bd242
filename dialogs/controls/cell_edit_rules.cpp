/*
 * Turns the end of a cell edit into what the shell hears: a message code, and a text of
 * blank-separated fields in which the edited form extends the cancelled one. It also decides which
 * released keys an editor reports. The functions keep no state, so an answer depends on the
 * arguments alone.
 */
#include "dialogs/controls/cell_edit_rules.h"

#include "platform/draw/key_classes.h"
#include "shell/core/shell_messages.h"

namespace dialogs {

uint32_t CellEditCode(CellEditEnd how) {
  switch (how) {
    case CellEditEnd::kTab: return shell_msg::kCellEditedTab;
    case CellEditEnd::kBackTab: return shell_msg::kCellEditedBackTab;
    case CellEditEnd::kCancel: return shell_msg::kCellCancelled;
    case CellEditEnd::kNormal: break;
  }
  return shell_msg::kCellEdited;
}

std::wstring CellEditedText(int windowId, int row, int column, const std::wstring& newText,
                            const std::wstring& oldText) {
  // The lengths let a reader cut texts that hold blanks themselves: new "a b" and old "abc" give
  // "3 a b 3 abc".
  return CellCancelledText(windowId, row, column) + L' ' + std::to_wstring(newText.size()) + L' ' + newText + L' ' +
         std::to_wstring(oldText.size()) + L' ' + oldText;
}

std::wstring CellCancelledText(int windowId, int row, int column) {
  return std::to_wstring(windowId) + L' ' + std::to_wstring(row) + L' ' + std::to_wstring(column);
}

std::wstring TrimTrailingBlanks(const std::wstring& text) {
  const size_t nEnd = text.find_last_not_of(L" \t");
  return nEnd == std::wstring::npos ? std::wstring() : text.substr(0, nEnd + 1);
}

std::optional<uint32_t> CellEditorKeyReport(uint32_t keyFlags, int virtualKey, bool ctrl, bool alt, bool shift) {
  using namespace cell_keys;
  if ((keyFlags & kAll) == 0) return std::nullopt;
  const auto key = static_cast<uint32_t>(virtualKey);
  // The first class that matches decides, so a lock key never gets the Ctrl bit, even with
  // combinations chosen too.
  if ((keyFlags & kLock) && platform::IsLockKey(virtualKey)) return key;
  // Ctrl+C gives 0x43 + 0x10000 = 0x10043, Alt+C just 0x43; with Shift held the key falls through
  // to the classes below.
  if ((keyFlags & kCombination) && (ctrl || alt) && !shift) return key + (ctrl ? 0x10000u : 0u);
  if ((keyFlags & kFunction) && platform::IsFunctionKey(virtualKey)) return key;
  if ((keyFlags & kNavigation) && platform::IsNavigationKey(virtualKey)) return key;
  if ((keyFlags & kText) && platform::IsTextKey(virtualKey, ctrl || alt || shift)) return key;
  return std::nullopt;
}

}  // namespace dialogs
