/*
 * Splits a command line in marker form into plain and quoted words and joins such words again in
 * several styles. One scanner does the splitting and reuses the strings already in the caller's
 * vector; the simpler entry point trims that vector to the words of the current line. The joiners
 * differ in where they put blanks and in how they show that a word was quoted.
 */
#include "shell/language/command_words.h"

#include <algorithm>

size_t SplitCommandWords(std::wstring_view line, std::vector<CommandWord>& words, std::vector<int>* pPositions) {
  // The scanner may report more words than it stores, and it leaves older words behind the new
  // ones. Capping the count and then resizing removes both differences.
  const size_t nCount = std::min(SplitCommandWordsInto(line, words, pPositions), kMaxCommandWords);
  words.resize(nCount);
  return nCount;
}

size_t SplitCommandWordsInto(std::wstring_view line, std::vector<CommandWord>& words, std::vector<int>* pPositions) {
  // Words already in the vector are overwritten, not destroyed: a caller
  // that splits line after line into one vector keeps its strings' memory.
  words.reserve(8);  // most lines: one allocation, not one per doubling
  size_t nCount = 0;
  if (pPositions) pPositions->assign(1, 0);
  auto record = [&](wchar_t cKind, std::wstring_view text, size_t nStart) {
    const size_t nWord = nCount++;
    if (nWord >= kMaxCommandWords) return;  // counted, not stored
    // Words are filled in order, so nWord is at most the vector's size and one new element is
    // enough.
    if (nWord == words.size()) words.emplace_back();
    words[nWord].m_cKind = cKind;
    words[nWord].m_strText.assign(text);
    if (pPositions) pPositions->push_back(static_cast<int>(nStart + 1));
  };
  size_t i = 0;
  while (i < line.size()) {
    const wchar_t c = line[i];
    if (c == kMarkerQuote) {
      const size_t nClose = line.find(kMarkerQuote, i + 1);
      const size_t nEnd = nClose == std::wstring_view::npos ? line.size() : nClose;
      record(CommandWord::kQuoted, line.substr(i + 1, nEnd - i - 1), i);
      // An unclosed quote has no closing marker to step over.
      i = nEnd == line.size() ? nEnd : nEnd + 1;
    } else if (IsBlankChar(c)) {
      ++i;
    } else {
      // The character at i is neither blank nor marker, so the word has at least one character and
      // the loop moves on.
      size_t nEnd = i;
      while (nEnd < line.size() && !IsBlankChar(line[nEnd]) && line[nEnd] != kMarkerQuote) ++nEnd;
      record(CommandWord::kPlain, line.substr(i, nEnd - i), i);
      i = nEnd;
    }
  }
  return nCount;
}

std::wstring JoinCommandWords(std::span<const CommandWord> words, bool bPlain) {
  std::wstring out;
  JoinCommandWords(words, bPlain, out);
  return out;
}

std::wstring JoinArgumentWords(std::span<const CommandWord> words) {
  std::wstring out;
  for (const CommandWord& word : words) {
    // Comparing addresses singles out the first word, even when a later one has the same text.
    if (&word != words.data()) out += L' ';
    out += word.m_strText;
  }
  return out;
}

std::wstring EchoCommandWords(std::span<const CommandWord> words) {
  std::wstring out;
  for (const CommandWord& word : words) {
    if (&word != words.data()) out += L' ';
    if (word.IsQuoted()) out += L'\'';
    out += word.m_strText;
    if (word.IsQuoted()) out += L'\'';
  }
  DecodeSpecialChars(out);
  return out;
}

void JoinCommandWords(std::span<const CommandWord> words, bool bPlain, std::wstring& out) {
  out.clear();
  size_t nLength = 0;
  // Two extra characters cover a quoted word's markers or a plain word's blank, so the reserved
  // length is enough.
  for (const CommandWord& word : words) nLength += word.m_strText.size() + 2;
  out.reserve(nLength);
  // A blank goes only between two plain words, because markers already separate a quoted word from
  // its neighbours. The words a, quoted "b c" and d give "ab cd" in plain mode.
  bool bPreviousPlain = false;
  for (const CommandWord& word : words) {
    if (word.IsQuoted()) {
      if (!bPlain) out += word.m_cKind;
      out += word.m_strText;
      if (!bPlain) out += word.m_cKind;
      bPreviousPlain = false;
    } else {
      if (bPreviousPlain) out += L' ';
      out += word.m_strText;
      bPreviousPlain = true;
    }
  }
}
