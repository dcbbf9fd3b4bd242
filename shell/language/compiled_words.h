#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/language/command_words.h"
#include "shell/language/macro_statement.h"

// A statement's word list split once, when it is loaded.
//
// At run time a word list is expanded to one text that is then split at
// blanks and quote markers. When the list holds no inline command, its
// literal texts already fix where the words begin and end; only a
// variable's value could move a boundary, by holding a quote marker, or a
// blank inside a plain word. The compiled form keeps each word with its
// literal and variable parts, so that a run fills the words straight from
// the values; a value that would split differently sends that run back to
// expanding and splitting, which gives the same words in every other case.
class CCompiledWords {
 public:
  // None for a list holding an inline command or more words than a line
  // may have.
  static std::shared_ptr<const CCompiledWords> Compile(const MacroWordList& words);

  // Overwrites words (keeping their strings' memory) with the words of this
  // list; appendValue(name, text) appends a variable's value to text. False,
  // with words in no defined state, when a value would split differently.
  template <class AppendValue>
  bool Expand(AppendValue&& appendValue, std::vector<CommandWord>& words) const;

 private:
  struct SPart {
    bool m_bVariable = false;
    std::wstring m_strText;  // literal text, or the variable's name
  };
  struct SWord {
    wchar_t m_cKind = CommandWord::kPlain;
    std::vector<SPart> m_parts;
  };

  // True when a value appended to a word of that kind holds a character
  // that would end the word there.
  static bool WouldSplit(std::wstring_view value, wchar_t cKind);

  std::vector<SWord> m_words;
};

template <class AppendValue>
bool CCompiledWords::Expand(AppendValue&& appendValue, std::vector<CommandWord>& words) const {
  size_t nCount = 0;
  for (const SWord& word : m_words) {
    if (nCount == words.size()) words.emplace_back();
    CommandWord& out = words[nCount];
    out.m_cKind = word.m_cKind;
    out.m_strText.clear();
    for (const SPart& part : word.m_parts) {
      if (!part.m_bVariable) {
        out.m_strText += part.m_strText;
        continue;
      }
      const size_t nStart = out.m_strText.size();
      appendValue(part.m_strText, out.m_strText);
      if (WouldSplit(std::wstring_view(out.m_strText).substr(nStart), word.m_cKind)) return false;
    }
    // A plain word made only of empty values is no word at all.
    if (word.m_cKind == CommandWord::kQuoted || !out.m_strText.empty()) ++nCount;
  }
  words.resize(nCount);
  return true;
}
