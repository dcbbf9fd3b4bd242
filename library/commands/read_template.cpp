#include "library/commands/read_template.h"

#include <string>

#include "shell/core/key_compare.h"
#include "shell/core/shell.h"
#include "shell/language/macro_markers.h"
#include "shell/language/text_trim.h"

namespace {

class CTemplateCursor {
 public:
  CTemplateCursor(std::wstring_view source, const SReadTemplateOptions& options)
      : m_source(source), m_options(options) {}

  bool AtEnd() const { return m_nPos >= m_source.size(); }

  // Moves behind the next occurrence of the separator, or to the end.
  void SkipPast(std::wstring_view separator) {
    std::wstring ignored;
    TakeUntil(separator, ignored);
  }

  // The text up to the next occurrence of the separator (escapes resolved);
  // the cursor moves behind the separator, or to the end.
  void TakeUntil(std::wstring_view separator, std::wstring& value) {
    while (!AtEnd()) {
      if (IsEscape()) {
        value += m_source[m_nPos + 1];
        m_nPos += 2;
        continue;
      }
      if (MatchesAt(separator)) {
        m_nPos += separator.size();
        return;
      }
      value += m_source[m_nPos++];
    }
  }

  // Skips blanks, then takes the text up to the next blank (not consumed).
  void TakeWord(std::wstring& value) {
    while (!AtEnd() && IsBlankChar(m_source[m_nPos])) ++m_nPos;
    while (!AtEnd() && !IsBlankChar(m_source[m_nPos])) {
      if (IsEscape()) {
        value += m_source[m_nPos + 1];
        m_nPos += 2;
      } else {
        value += m_source[m_nPos++];
      }
    }
  }

  // The rest of the source, escapes resolved.
  void TakeRest(std::wstring& value) { TakeUntil({}, value); }

 private:
  // An escape character with a character behind it; a trailing one is ordinary text.
  bool IsEscape() const {
    return m_options.m_bEscape && m_source[m_nPos] == m_options.m_cEscape && m_nPos + 1 < m_source.size();
  }
  bool MatchesAt(std::wstring_view separator) const {
    if (separator.empty() || m_source.size() - m_nPos < separator.size()) return false;
    for (size_t i = 0; i < separator.size(); ++i)
      if (FoldCase(m_source[m_nPos + i]) != FoldCase(separator[i])) return false;
    return true;
  }

  std::wstring_view m_source;
  const SReadTemplateOptions& m_options;
  size_t m_nPos = 0;
};

std::wstring_view SeparatorText(const CommandWord& word) {
  return word.m_strText.empty() ? std::wstring_view(L" ") : std::wstring_view(word.m_strText);
}

}  // namespace

int32_t ParseReadTemplate(CShell& shell, std::wstring_view source, std::span<const CommandWord> words,
                          const SReadTemplateOptions& options) {
  CTemplateCursor cursor(source, options);
  int32_t nAssigned = 0;
  for (size_t i = 0; i < words.size() && !cursor.AtEnd();) {
    const bool bLast = i + 1 == words.size();
    if (words[i].IsQuoted()) {
      if (bLast) break;
      cursor.SkipPast(SeparatorText(words[i]));
      ++i;
      continue;
    }
    std::wstring value;
    size_t nUsed = 1;
    if (bLast) {
      cursor.TakeRest(value);
    } else if (words[i + 1].IsQuoted()) {
      cursor.TakeUntil(SeparatorText(words[i + 1]), value);
      nUsed = 2;
    } else {
      cursor.TakeWord(value);
    }
    if (options.m_bTrim) TrimBlanks(value);
    if (!value.empty()) shell.SetVariable(words[i].m_strText, value);
    ++nAssigned;
    i += nUsed;
  }
  return nAssigned;
}
