#pragma once

#include <string>

class CShell;

// Reads an attribute (or, with nCount -1, the description) of a TABLE, FILE
// or VALUE item by its type code; false for any other kind, whose reader
// the caller supplies.
bool ReadDataItemAttribute(CShell& shell, int nType, void* pItem, int nCount, const std::wstring* pArgs,
                           std::wstring& text);
