#pragma once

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

  std::vector<SWord> m_words;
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
    for (const SPart& part : word.m_parts) {
      if (!part.m_bVariable) {
        out.m_strText += part.m_strText;
        continue;
      }
      const size_t nStart = out.m_strText.size();
      appendValue(part.m_strText, out.m_strText);
      for (wchar_t c : std::wstring_view(out.m_strText).substr(nStart)) {
        if (c == kMarkerQuote) return std::nullopt;
        bBlanks |= IsBlankChar(c);
      }
    }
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
