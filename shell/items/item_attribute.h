#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CShell;
class KeywordTable;

// What every item attribute reader shares. A reader takes (shell, out text,
// argument count, argument texts, item); a count of -1 (no texts) asks for
// the item's one-line description instead of an attribute.
inline constexpr int kDescribeItem = -1;

// The keyword position an attribute argument selects: "!" and a prefix of a
// keyword, or, with bIndex, a plain position in the list; -1 for none.
int32_t SelectAttributeKeyword(const KeywordTable& keywords, std::wstring_view argument, bool bIndex);

// The owning shell as the SHELL attribute shows it ("X" and eight hex
// digits, the shell's registry name).
std::wstring ShellKeyText(const CShell* pShell);

// "1" or "0".
inline const wchar_t* FlagText(bool bOn) { return bOn ? L"1" : L"0"; }
