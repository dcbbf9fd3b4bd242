#pragma once

#include <cstddef>
#include <string_view>

// Case folding of the macro language: only the ASCII letters fold, so names
// compare the same whatever locale the process runs in.
constexpr wchar_t FoldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

// Case-insensitive compare of the first n characters of both texts (both
// must hold n characters); < 0, 0 or > 0.
int CompareNoCase(const wchar_t* a, const wchar_t* b, size_t n);

// True when both texts have the same length and compare equal case-insensitively.
bool EqualNoCase(std::wstring_view a, std::wstring_view b);

// The order of names: a shorter key sorts first; at equal length the
// case-insensitive compare decides.
int CompareKeys(std::wstring_view a, std::wstring_view b);
