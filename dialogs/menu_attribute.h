#pragma once

#include <span>
#include <string>

#include "platform/messages/window_messages.h"

class CShell;

// The MENU item's attributes (menu[!CONTROLS], ...), read through proxies
// made for the read; a count of -1 asks for the description.
void ReadMenuAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                       platform::WindowHandle hDisplay);
