#pragma once

#include <cstdint>
#include <string>

#include "shell/items/item.h"

class CShell;
class CShellFile;

// The attributes of a FILE item: "!" and a keyword (PATH, SIZE, CHANGED,
// ...) or its position 0 to 15; then, for XML files, the XML attributes at
// the current position, for GDX files the vector-file attributes (read
// under the item's lock for the calling shell). With nCount -1 the item's
// description.
void ReadFileAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, CShellFile& file);

// An assignment to a FILE item's attribute, a return code. !CHANGED takes
// an integer (0 clears the changed flag, any other value sets it; any other
// value changes nothing). !DATA of a GDX file writes the source's matrix
// (TakeSourceMatrix; 174 when it gives none) as records from the index of
// the second argument (-1, appending, when there is none or it is no
// integer), under the item's lock for the calling shell; 30 when the file
// refuses them. Nothing else is writable.
int32_t AssignFileAttribute(CShell& shell, const std::wstring* pArgs, int nCount, SItemNode* pSource,
                            const std::wstring& value, CShellFile& file);
