#pragma once

#include <cstddef>
#include <string_view>

// The names of the built-in commands in the order macros see (ZEQCONSTANTS)
// and compiled statements hold as an index. Each record of the command table
// carries its own name and is found at that name's index here.
inline constexpr size_t kBuiltinCommandCount = 62;
extern const wchar_t* const kBuiltinCommandNames[kBuiltinCommandCount];

// The table index of the command with that name (length first, then
// case-insensitively, as keyed lists compare), or -1.
int FindBuiltinCommand(std::wstring_view name);
