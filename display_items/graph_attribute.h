#pragma once

#include <span>
#include <string>

#include "platform/messages/window_messages.h"

class CShell;

// The GRAPH item's attributes (graph[!RANGE], ...), read through a graph
// proxy made for the read; a count of -1 asks for the description.
void ReadGraphAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                        platform::WindowHandle hDisplay, platform::WindowHandle hGraph);

// The attribute keywords in index order.
std::span<const wchar_t* const> GraphAttributeWords();
