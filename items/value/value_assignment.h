#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/items/item.h"

class CShell;
class CShellValue;

// Assignments to a VALUE item: its followers hear of every change. The
// source is another VALUE item, a TABLE item, a numeric temporary (deleted
// once used) or, with no source item, the text. A return code.

// The whole value; empty text changes nothing.
int32_t AssignWholeValue(CShell& shell, CShellValue& target, SItemNode* pSource, const std::wstring& text);
// The elements of the index words (row, then column).
int32_t AssignValueElements(CShell& shell, CShellValue& target, const std::vector<std::wstring>& indexes,
                            SItemNode* pSource, const std::wstring& text);
