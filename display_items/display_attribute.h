#pragma once

#include <span>
#include <string>

#include "platform/messages/window_messages.h"

class CShell;
namespace display_req {
struct SGetDialogState;
}

// The DISPLAY item's attributes (display[!NROWS], ...), read through a
// display proxy made for the read; a count of -1 asks for the description.
void ReadDisplayAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                          platform::WindowHandle hDisplay);

// The attribute keywords in index order.
std::span<const wchar_t* const> DisplayAttributeWords();

// The window mode word (NOWINDOW, HIDDEN, VISIBLE, ENABLED) of a display's
// hosted dialog.
std::wstring DialogModeText(const display_req::SGetDialogState& state);
// The name of the shell's item that the dialog's messages name, "*" for none.
std::wstring DialogItemText(CShell& shell, const display_req::SGetDialogState& state);
