/*
 * Compares texts with ASCII case folded. CompareKeys looks at the lengths first, so "b" sorts
 * before "aa", and compares characters only when the lengths are equal.
 */
#include "shell/core/key_compare.h"

int CompareNoCase(const wchar_t* a, const wchar_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const wchar_t ca = FoldCase(a[i]);
    const wchar_t cb = FoldCase(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

bool EqualNoCase(std::wstring_view a, std::wstring_view b) {
  return a.size() == b.size() && CompareNoCase(a.data(), b.data(), a.size()) == 0;
}

int CompareKeys(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return CompareNoCase(a.data(), b.data(), a.size());
}
