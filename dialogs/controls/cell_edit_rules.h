#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace dialogs {

// How the user left a cell editor. The list tells the shell "CELLEDITED",
// "CELLEDITEDTAB", "CELLEDITEDBACKTAB" or, without the text,
// "CELLCANCELLED".
enum class CellEditEnd { kNormal, kTab, kBackTab, kCancel };

// The shell message code of an ending.
uint32_t CellEditCode(CellEditEnd how);

// The message text of an edit, as "window-id row column length new length
// old" (lengths in characters), or of a cancelled one, "window-id row column".
std::wstring CellEditedText(int windowId, int row, int column, const std::wstring& newText,
                            const std::wstring& oldText);
std::wstring CellCancelledText(int windowId, int row, int column);

// The text with trailing blanks and tabs removed.
std::wstring TrimTrailingBlanks(const std::wstring& text);

// Key classes an editor reports as its keys are released (the list's flags).
namespace cell_keys {
inline constexpr uint32_t kText = 0x10;
inline constexpr uint32_t kFunction = 0x20;
inline constexpr uint32_t kNavigation = 0x40;
inline constexpr uint32_t kLock = 0x80;
inline constexpr uint32_t kCombination = 0x100;  // with Ctrl or Alt, without Shift
inline constexpr uint32_t kAll = 0x1F0;
}  // namespace cell_keys

// What a released key (a virtual-key code, with the modifiers held) reports
// to the shell under those flags: the code, plus 0x10000 for a combination
// with Ctrl; none when its class is not chosen.
std::optional<uint32_t> CellEditorKeyReport(uint32_t keyFlags, int virtualKey, bool ctrl, bool alt, bool shift);

}  // namespace dialogs
