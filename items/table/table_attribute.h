#pragma once

#include <string>

class CShell;
class CShellTable;

// The attributes of a TABLE item: "!" and a keyword (IO, NROW, FIELDS, ...),
// or the row and cell forms (an entry, a field, "*" for numeric
// temporaries); with nCount -1 the item's description. The whole read holds
// the table's item lock for the calling shell.
void ReadTableAttribute(CShell& shell, std::wstring& text, int nCount, const std::wstring* pArgs, CShellTable& table);
