#pragma once

#include <string>

class CShell;
class CShellValue;

// The attributes of a VALUE item ("!INPUT", "!DATA", ..., or element access
// by row and column); with nCount -1 the item's description. Every read
// holds the output's lock.
void ReadValueAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs,
                        CShellValue& value);

// The value text a data-only VALUE item stands for in plain substitution;
// false for an item that is not data-only.
bool GetValueItemText(CShellValue& value, std::wstring& text);
// The number of rows of the value, "%d".
std::wstring GetValueRowCountText(CShellValue& value);
