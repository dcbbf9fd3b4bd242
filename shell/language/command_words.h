#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/macro_markers.h"

// One word of a split command line.
struct CommandWord {
  static constexpr wchar_t kPlain = L' ';
  static constexpr wchar_t kQuoted = kMarkerQuote;

  wchar_t m_cKind = kPlain;
  std::wstring m_strText;
  bool IsQuoted() const { return m_cKind == kQuoted; }
};

inline constexpr size_t kMaxCommandWords = 256;

// Splits a line in marker form into plain and quoted words (at most 256; the
// rest is dropped). Blanks separate plain words; a quote marker opens a
// quoted word that only the next quote marker (or the line's end) closes.
// With positions: [0] is 0, [k] the 1-based line position where word k
// begins (its opening marker for a quoted word).
size_t SplitCommandWords(std::wstring_view line, std::vector<CommandWord>& words, std::vector<int>* pPositions = nullptr);
// The same into the first words of the vector, which never shrinks, so that
// the words beyond keep their memory for the next line; the count of words
// the line holds, which may pass the 256 stored.
size_t SplitCommandWordsInto(std::wstring_view line, std::vector<CommandWord>& words,
                             std::vector<int>* pPositions = nullptr);

// Joins words again. Normal mode gives quoted words their markers back and
// puts one blank between two plain words, so splitting the result gives the
// same words. Plain mode writes only the texts, with one blank between two
// plain words.
std::wstring JoinCommandWords(std::span<const CommandWord> words, bool bPlain = false);
// The same into out, which keeps its memory.
void JoinCommandWords(std::span<const CommandWord> words, bool bPlain, std::wstring& out);
// The words as a statement that runs them is written, for a person to read
// (the debugger's echo): one blank between any two, a quoted word in
// apostrophes, markers as the characters they stand for.
std::wstring EchoCommandWords(std::span<const CommandWord> words);
// The texts of a macro call's arguments with one blank between any two, so
// that each argument stays a word of its own in the whole (#ARGV, and the
// last header name, which takes the rest).
std::wstring JoinArgumentWords(std::span<const CommandWord> words);
