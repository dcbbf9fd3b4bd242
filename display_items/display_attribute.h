#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/messages/window_messages.h"

class CShell;
class KeywordTable;
namespace display_req {
struct SGetDialogState;
}

// The DISPLAY item's attributes (display[!NROWS], ...), read through a
// display proxy made for the read; a count of -1 asks for the description.
void ReadDisplayAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                          platform::WindowHandle hDisplay);

// Selects the keyword of an attribute read on a display's window, the
// display's own or its hosted dialog's: its index in words, the list the
// table was built from. The window-state attributes both answer alike (MODE,
// STYLE, WINDOW, TITLE, FOREGROUND) are read here: their text goes to text and
// the index returned is -1, as for an unknown keyword.
int32_t SelectDisplayWindowAttribute(const KeywordTable& keywords, std::span<const wchar_t* const> words,
                                     const std::wstring& argument, platform::WindowHandle hDisplay,
                                     std::wstring& text);

// The attribute keywords in index order.
std::span<const wchar_t* const> DisplayAttributeWords();

// The window mode word (NOWINDOW, HIDDEN, VISIBLE, ENABLED) of a display's
// hosted dialog.
std::wstring DialogModeText(const display_req::SGetDialogState& state);
// The name of the shell's item that the dialog's messages name, "*" for none.
std::wstring DialogItemText(CShell& shell, const display_req::SGetDialogState& state);
