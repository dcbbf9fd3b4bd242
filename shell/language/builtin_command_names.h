#pragma once

#include <cstddef>
#include <string_view>

// The names of the built-in commands in table order. The command table binds
// its records in this same order, so an index into this list is an index
// into that table.
inline constexpr size_t kBuiltinCommandCount = 62;
extern const wchar_t* const kBuiltinCommandNames[kBuiltinCommandCount];

// The table index of the command with that name (length first, then
// case-insensitively, as keyed lists compare), or -1.
int FindBuiltinCommand(std::wstring_view name);
