#pragma once

#include <span>
#include <string>
#include <string_view>

// One option of a command as handlers receive it: its letter and its value
// text (empty when the option has none).
struct OptionEntry {
  wchar_t m_cLetter = 0;
  std::wstring m_strValue;
};

// The first entry whose letter is in the set, or none. With pIndex, also the
// position of that letter in the set (for "SsFf": 0 or 1 for S, 2 or 3 for F).
const OptionEntry* FindOption(std::span<const OptionEntry> options, std::wstring_view letters);
const OptionEntry* FindOptionIndex(std::span<const OptionEntry> options, std::wstring_view letters, int& index);
bool HasOption(std::span<const OptionEntry> options, std::wstring_view letters);
