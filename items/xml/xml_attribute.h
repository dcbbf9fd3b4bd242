#pragma once

#include <string>

class CXmlDocument;

// The XML attributes of a FILE item at the document's current position:
// "!" and a keyword (XROOT, XTAG, XATTRIBUTES, ...) or its position 0 to 13.
// False when the first argument names none of them; the position is
// unchanged afterwards.
bool ReadXmlAttribute(CXmlDocument& document, int nCount, const std::wstring* pArgs, std::wstring& text);

// The tag of the root element; empty without one.
std::wstring GetXmlRootTag(CXmlDocument& document);
