#pragma once

#include <cstddef>
#include <string_view>

// Case folding of the macro language: only the ASCII letters fold, so names
// compare the same whatever locale the process runs in.
constexpr wchar_t FoldCase(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

// Inline: every name look-up of the interpreter runs through these.

// Case-insensitive compare of the first n characters of both texts (both
// must hold n characters); < 0, 0 or > 0.
inline int CompareNoCase(const wchar_t* a, const wchar_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const wchar_t ca = FoldCase(a[i]);
    const wchar_t cb = FoldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// True when both texts are the same, character for character: for names,
// which are short, a loop kept inline beats the library's call.
inline bool EqualExact(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// True when both texts have the same length and compare equal case-insensitively.
inline bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareNoCase(a.data(), b.data(), a.size()) == 0;
}

// The order of names: a shorter key sorts first; at equal length the
// case-insensitive compare decides.
inline int CompareKeys(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return CompareNoCase(a.data(), b.data(), a.size());
}
