#pragma once

#include <string>

class CShell;
class CShellFile;

// The attributes of a FILE item: "!" and a keyword (PATH, SIZE, CHANGED,
// ...) or its position 0 to 15; then, for XML files, the XML attributes at
// the current position, for GDX files the vector-file attributes (read
// under the item's lock for the calling shell). With nCount -1 the item's
// description.
void ReadFileAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, CShellFile& file);

// An assignment to a FILE item's attribute: only !CHANGED is writable, with
// an integer (0 clears the changed flag, any other value sets it); any other
// value changes nothing.
void AssignFileAttribute(const std::wstring* pArgs, int nCount, const std::wstring& value, CShellFile& file);
