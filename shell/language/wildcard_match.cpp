#include "shell/language/wildcard_match.h"

#include "shell/core/key_compare.h"

bool WildcardMatch(std::wstring_view pattern, std::wstring_view text, bool bCaseSensitive) {
  auto same = [bCaseSensitive](wchar_t a, wchar_t b) { return bCaseSensitive ? a == b : FoldCase(a) == FoldCase(b); };
  size_t p = 0, t = 0;
  // The last star seen and the text position it is tried at: a mismatch
  // lets that star take one more character, so only one point is retried.
  size_t nStar = std::wstring_view::npos, nStarText = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      nStar = p++;
      nStarText = t;
    } else if (p < pattern.size() && (pattern[p] == L'?' || same(pattern[p], text[t]))) {
      ++p;
      ++t;
    } else if (nStar != std::wstring_view::npos) {
      p = nStar + 1;
      t = ++nStarText;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}
