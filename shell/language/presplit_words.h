#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/command_words.h"
#include "shell/language/macro_markers.h"
#include "shell/language/macro_statement.h"

// A statement's word list split once, when it is loaded.
//
// At run time a word list is expanded to one text that is then split at
// blanks and quote markers. When the list holds no inline command, its
// literal texts already fix where the words begin and end, but for the
// values of variables: a blank in a value inside a plain word cuts that word
// further, and a quote marker in a value moves every boundary after it. The
// presplit form keeps each word with its literal and variable parts, so that
// a run fills the words straight from the values, cutting a plain word at
// the blanks its values brought; a value holding a quote marker sends that
// run back to expanding and splitting.
class CPresplitWords {
 public:
  // None for a list holding an inline command or more words than a line
  // may have.
  static std::shared_ptr<const CPresplitWords> Compile(const MacroWordList& words);

  // Fills the first words of the vector with the words of this list; the
  // vector never shrinks, so that the words beyond keep their memory.
  // appendValue(name, text) appends a variable's value to text. The count of
  // words, or none, with the words in no defined state, when a value would
  // split differently.
  template <class AppendValue>
  std::optional<size_t> Expand(AppendValue&& appendValue, std::vector<CommandWord>& words) const;

  // What joining the expanded words (JoinCommandWords, plain) gives, written
  // to out without making the words, with the length of the first word when
  // it is plain (out begins with it), else npos; false, with out in no
  // defined state, where Expand gives none.
  template <class AppendValue>
  bool ExpandJoined(AppendValue&& appendValue, std::wstring& out, size_t& nPlainHead) const;

  // A word as the literal text cuts it: adjacent literal characters form
  // one part, each variable reference another.
  struct SPart {
    bool m_bVariable = false;
    std::wstring m_strText;  // literal text, or the variable's name
  };
  struct SWord {
    wchar_t m_cKind = CommandWord::kPlain;
    std::vector<SPart> m_parts;
  };
  const std::vector<SWord>& GetWords() const { return m_words; }

 private:
  // Cuts the plain word at nWord, whose values brought blanks, into the
  // words it splits into; the count of words then filled, or none when
  // there would be more than a line may have.
  static std::optional<size_t> CutAtBlanks(std::vector<CommandWord>& words, size_t nWord);
  // The same within a joined text: from nStart on, blank runs become one
  // blank and the ends lose theirs; the count of pieces.
  static size_t CutAtBlanks(std::wstring& text, size_t nStart);
  // Appends the word's literal texts and values to text; false when a value
  // holds a quote marker. bBlanks: a value brought a blank.
  template <class AppendValue>
  static bool AppendWord(const SWord& word, AppendValue& appendValue, std::wstring& text, bool& bBlanks);

  std::vector<SWord> m_words;
  // For a list without variables: what ExpandJoined gives, made once.
  struct SLiteralJoin {
    std::wstring m_strText;
    size_t m_nPlainHead = std::wstring::npos;
  };
  std::optional<SLiteralJoin> m_literalJoin;
};

template <class AppendValue>
std::optional<size_t> CPresplitWords::Expand(AppendValue&& appendValue, std::vector<CommandWord>& words) const {
  size_t nCount = 0;
  for (const SWord& word : m_words) {
    if (nCount == words.size()) words.emplace_back();
    CommandWord& out = words[nCount];
    out.m_cKind = word.m_cKind;
    out.m_strText.clear();
    bool bBlanks = false;
    if (!AppendWord(word, appendValue, out.m_strText, bBlanks)) return std::nullopt;
    if (word.m_cKind == CommandWord::kQuoted) {
      ++nCount;
    } else if (bBlanks) {
      std::optional<size_t> nCut = CutAtBlanks(words, nCount);
      if (!nCut) return std::nullopt;
      nCount = *nCut;
    } else if (!out.m_strText.empty()) {
      ++nCount;  // a plain word made only of empty values is no word at all
    }
  }
  if (nCount > kMaxCommandWords) return std::nullopt;  // splitting drops the words beyond
  return nCount;
}

template <class AppendValue>
bool CPresplitWords::ExpandJoined(AppendValue&& appendValue, std::wstring& out, size_t& nPlainHead) const {
  if (m_literalJoin) {
    out.assign(m_literalJoin->m_strText);
    nPlainHead = m_literalJoin->m_nPlainHead;
    return true;
  }
  out.clear();
  nPlainHead = std::wstring::npos;
  size_t nCount = 0;
  bool bPreviousPlain = false;
  for (const SWord& word : m_words) {
    const bool bPlain = word.m_cKind == CommandWord::kPlain;
    const size_t nSeparator = out.size();
    if (bPlain && bPreviousPlain) out += L' ';
    const size_t nStart = out.size();
    bool bBlanks = false;
    if (!AppendWord(word, appendValue, out, bBlanks)) return false;
    if (!bPlain) {
      ++nCount;
      bPreviousPlain = false;
      continue;
    }
    const size_t nPieces = bBlanks ? CutAtBlanks(out, nStart) : (out.size() > nStart ? 1 : 0);
    if (nPieces == 0) {
      out.resize(nSeparator);  // no word, and no blank before it
      continue;
    }
    if (nCount == 0) nPlainHead = std::min(out.find(L' '), out.size());
    nCount += nPieces;
    bPreviousPlain = true;
  }
  return nCount <= kMaxCommandWords;
}

template <class AppendValue>
bool CPresplitWords::AppendWord(const SWord& word, AppendValue& appendValue, std::wstring& text, bool& bBlanks) {
  for (const SPart& part : word.m_parts) {
    if (!part.m_bVariable) {
      text += part.m_strText;
      continue;
    }
    const size_t nStart = text.size();
    appendValue(part.m_strText, text);
    for (wchar_t c : std::wstring_view(text).substr(nStart)) {
      if (c == kMarkerQuote) return false;
      bBlanks |= IsBlankChar(c);
    }
  }
  return true;
}
