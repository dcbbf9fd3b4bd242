/*
 * Looks a text up in a list and gives the index of the first entry that matches, or -1. The public
 * functions turn their list into views and differ only in the length they compare and in whether a
 * number may stand for an index; FindIn walks the entries and Matches judges each one.
 */
#include "shell/language/word_lists.h"

#include <string>
#include <vector>

#include "shell/core/key_compare.h"
#include "shell/values/number_parser.h"

namespace {

constexpr size_t kWholeText = std::wstring_view::npos;

// Compares the first n characters of both (kWholeText: the whole texts must
// be equal); a text shorter than n must end where the other does.
bool Matches(std::wstring_view text, std::wstring_view entry, int nMode, size_t n) {
  // With n = 2, "of" matches "off" but not "o", whose compared length is 1.
  if (n == kWholeText) {
    if (text.size() != entry.size()) return false;
    n = text.size();
  } else {
    const size_t nText = std::min(n, text.size()), nEntry = std::min(n, entry.size());
    if (nText != nEntry) return false;
    n = nText;
  }
  for (size_t i = 0; i < n; ++i) {
    wchar_t a = text[i], b = entry[i];
    // Only mode 0 changes the entry too; modes 2 and 3 convert the text alone, so an entry in the
    // other case cannot match there.
    if (nMode == kMatchNoCase) a = FoldCase(a), b = FoldCase(b);
    else if (nMode == kMatchLower) a = FoldCase(a);
    else if (nMode == kMatchUpper && a >= L'a' && a <= L'z') a = wchar_t(a - 32);
    if (a != b) return false;
  }
  return true;
}

int FindIn(std::wstring_view text, std::span<const std::wstring_view> entries, int nMode, size_t n, bool bNumber) {
  // An empty text must stop here: as a prefix of length 0 it would match the first entry.
  if (text.empty() || nMode < 0 || nMode > kMatchUpper) return -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (Matches(text, entries[i], nMode, n)) return static_cast<int>(i);
  int32_t nNumber = 0;
  // Numbers come after the entries, so an entry that begins with "2" wins over index 2.
  if (bNumber && ParseInteger(text, nNumber) && nNumber >= 0 && static_cast<size_t>(nNumber) < entries.size())
    return nNumber;
  return -1;
}

std::vector<std::wstring_view> Entries(const wchar_t* const* ppszList) {
  std::vector<std::wstring_view> entries;
  // A null list gives no entries, and so -1.
  for (; ppszList && *ppszList; ++ppszList) entries.emplace_back(*ppszList);
  return entries;
}

}  // namespace

int FindStringExact(std::wstring_view text, const wchar_t* const* ppszList, int nMode) {
  return FindIn(text, Entries(ppszList), nMode, kWholeText, false);
}

int FindStringInList(std::wstring_view text, const wchar_t* const* ppszList, int nMode, int n) {
  const size_t nLength = n < 1 ? text.size() : static_cast<size_t>(n);
  return FindIn(text, Entries(ppszList), nMode, nLength, false);
}

int FindKeywordIndex(std::wstring_view text, const wchar_t* const* ppszList, int nMode) {
  return FindIn(text, Entries(ppszList), nMode, text.size(), true);
}

int FindWordIndex(std::wstring_view text, std::span<const CommandWord> words, int nMode) {
  std::vector<std::wstring_view> entries;
  for (const CommandWord& word : words) entries.emplace_back(word.m_strText);
  return FindIn(text, entries, nMode, text.size(), true);
}
