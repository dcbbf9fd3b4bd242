/*
 * Builds two orders over one word list and answers look-ups with positions in that list. The order
 * by length serves abbreviations, scanned from the first word long enough; the order by key serves
 * exact words through a binary search. Build fills both, and the look-ups only read them.
 */
#include "shell/core/keyword_table.h"

#include <algorithm>
#include <utility>

#include "shell/core/key_compare.h"
#include "shell/values/number_parser.h"

namespace {
constexpr size_t kMaxWordLength = 128;
}

void KeywordTable::Build(const wchar_t* const* ppszWords) {
  m_entries.clear();
  m_byKey.clear();
  m_firstCharsByLength.clear();
  m_firstByLength.clear();
  std::vector<SKeywordEntry> entries;
  size_t nMaxLength = 0;
  for (int32_t i = 0; ppszWords && ppszWords[i]; ++i) {
    // The entry views the caller's characters without copying them, so the list must outlive the
    // table.
    entries.push_back({ppszWords[i], i});
    nMaxLength = std::max(nMaxLength, entries.back().m_word.size());
  }
  if (entries.empty() || nMaxLength == 0 || nMaxLength >= kMaxWordLength) return;
  // This exchange sort decides the order of words of equal length, which
  // look-ups by abbreviation depend on.
  for (size_t i = 0; i + 1 < entries.size(); ++i)
    for (size_t j = i + 1; j < entries.size(); ++j)
      if (entries[j].m_word.size() < entries[i].m_word.size()) std::swap(entries[i], entries[j]);
  constexpr size_t kNone = SIZE_MAX;
  std::vector<size_t> firstByLength(nMaxLength, kNone);
  for (size_t k = 0; k < entries.size(); ++k) {
    const size_t nLength = entries[k].m_word.size();
    if (nLength > 0 && firstByLength[nLength - 1] == kNone) firstByLength[nLength - 1] = k;
  }
  // The longest length has an entry, so every gap below it can be filled from the next greater
  // length: for "Off", "On" the sorted entries are On, Off and the slots become 0, 0, 1.
  size_t nCarried = firstByLength[nMaxLength - 1];
  for (size_t n = nMaxLength; n-- > 0;) {
    if (firstByLength[n] == kNone) firstByLength[n] = nCarried;
    else nCarried = firstByLength[n];
  }
  m_entries = std::move(entries);
  m_firstByLength = std::move(firstByLength);
  // Exact look-ups search by key; among equal words the first in the
  // length order above stays first.
  m_firstCharsByLength.assign(nMaxLength, 0);
  for (const SKeywordEntry& entry : m_entries)
    m_firstCharsByLength[entry.m_word.size() - 1] |= FirstCharBit(entry.m_word[0]);
  m_byKey = m_entries;
  std::stable_sort(m_byKey.begin(), m_byKey.end(), [](const SKeywordEntry& a, const SKeywordEntry& b) {
    return CompareKeys(a.m_word, b.m_word) < 0;
  });
}

uint32_t KeywordTable::FirstCharBit(wchar_t c) {
  const wchar_t folded = FoldCase(c);
  return folded >= L'a' && folded <= L'z' ? 1u << (folded - L'a') : 1u << 26;
}

int32_t KeywordTable::FindExact(std::wstring_view word) const {
  if (word.empty() || word[0] == L'*' || word.size() > m_firstByLength.size()) return -1;
  // A clear bit proves that no word of this length starts with this character, which saves the
  // search.
  if (!(m_firstCharsByLength[word.size() - 1] & FirstCharBit(word[0]))) return -1;
  auto it = std::lower_bound(m_byKey.begin(), m_byKey.end(), word,
                             [](const SKeywordEntry& entry, std::wstring_view key) {
                               return CompareKeys(entry.m_word, key) < 0;
                             });
  return it != m_byKey.end() && CompareKeys(it->m_word, word) == 0 ? it->m_nListIndex : -1;
}

int32_t KeywordTable::Lookup(std::wstring_view word, bool bNumber) const {
  if (word.empty() || word[0] == L'*') return -1;
  if (word.size() <= m_firstByLength.size()) {
    // Entries from here on have at least as many characters as the abbreviation, so comparing that
    // many stays inside each word, and the first match is a shortest one.
    for (size_t k = FirstOfLength(word.size()); k < m_entries.size(); ++k)
      if (CompareNoCase(m_entries[k].m_word.data(), word.data(), word.size()) == 0) return m_entries[k].m_nListIndex;
  }
  return bNumber ? NumberedWord(word) : -1;
}

int32_t KeywordTable::LookupMarked(std::wstring_view word, bool bNumber) const {
  // After "!" the rest is not read as a number: "!1" does not select the word at position 1.
  if (!word.empty() && word[0] == L'!') return Lookup(word.substr(1), false);
  return bNumber ? NumberedWord(word) : -1;
}

int32_t KeywordTable::NumberedWord(std::wstring_view word) const {
  int32_t nNumber = 0;
  if (!ParseInteger(word, nNumber) || nNumber < 0 || nNumber >= GetCount()) return -1;
  return nNumber;
}
