#pragma once

#include <span>
#include <string>

#include "shell/items/link_item_views.h"

class CShell;

// The attribute readers of INSTANCE, DDECONV and IP items: "!" and a
// keyword or its position; nCount -1 gives the item's description.

// CLASS, PARENT, VARIABLE, SHELL, BASE, USERS, MEMBER; a lone argument that
// is none of them names a member variable ("&" optional).
void ReadInstanceAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                           const CInstanceView& instance);
// SERVICE, TOPIC, SERVICEFORMATS, ADVISE.
void ReadDdeConvAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                          const CDdeConvView& conversation);
// TEXT XLTABLE CSV UNICODETEXT: the clipboard formats by number.
std::span<const wchar_t* const> DdeFormatWords();
// LADDR, LPORT, RADDR, RPORT, NBUF, NBYTES, READY, RC, EMSG.
void ReadIpAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, const CIpView& link);
