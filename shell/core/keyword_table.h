#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// A read-only index over a static, null-terminated list of words: exact and
// abbreviated look-up, case-insensitive, and optionally a number that selects
// a word by position. Look-ups return the word's position in the list.
class KeywordTable {
 public:
  KeywordTable() = default;
  explicit KeywordTable(const wchar_t* const* ppszWords) { Build(ppszWords); }

  // An empty list, or one whose longest word has 128 or more characters,
  // gives an empty table on which every look-up fails.
  void Build(const wchar_t* const* ppszWords);

  // The word of exactly that length that equals it, or -1 (also for an empty
  // word or one beginning with "*").
  int32_t FindExact(std::wstring_view word) const;
  // The shortest word that begins with the abbreviation (among equal lengths
  // the order of the length sort decides); with bNumber, a word that matches
  // nothing is read as an integer and selects the word at that position.
  int32_t Lookup(std::wstring_view word, bool bNumber) const;
  // "!" followed by an abbreviation, or with bNumber a plain position number.
  int32_t LookupMarked(std::wstring_view word, bool bNumber) const;

  int32_t GetCount() const { return static_cast<int32_t>(m_entries.size()); }

 private:
  struct SKeywordEntry {
    std::wstring_view m_word;
    int32_t m_nListIndex;
  };
  int32_t NumberedWord(std::wstring_view word) const;
  size_t FirstOfLength(size_t nLength) const { return m_firstByLength[nLength - 1]; }

  std::vector<SKeywordEntry> m_entries;  // ordered by length
  std::vector<SKeywordEntry> m_byKey;    // ordered as keys compare (key_compare.h)
  // [L-1]: the first characters of the words of length L, as bits (one per
  // folded letter, one for any other): most misses end here.
  std::vector<uint32_t> m_firstCharsByLength;
  static uint32_t FirstCharBit(wchar_t c);
  std::vector<size_t> m_firstByLength;   // [L-1]: first entry of length L or more
};

// The words of a static null-terminated list, without its terminator. The
// data stays null-terminated, so it can still build a KeywordTable.
template <size_t N>
constexpr std::span<const wchar_t* const> ListWords(const wchar_t* const (&list)[N]) {
  return {list, N - 1};
}
