/*
 * Turns section-file text into cleaned lines and back. ParseSectionText runs a scanner once over
 * the text: each pass skips blanks and breaks, gathers one line in a buffer and then closes it,
 * where ParseSectionHeader decides whether it is a header. FormatSectionText works from the key
 * and the flag alone, so comments and the original spacing do not come back.
 */
#include "items/file/section_text.h"

#include "shell/language/text_trim.h"

namespace {

bool IsLineBreak(wchar_t c) { return c == L'\r' || c == L'\n'; }

class CSectionScanner {
 public:
  explicit CSectionScanner(std::wstring_view text) : m_text(text) {}

  std::vector<SSectionLine> Scan() {
    while (SkipSpace()) ScanLine();
    return std::move(m_lines);
  }

 private:
  // Gives a zero character past the end, so the two-character tests can look ahead without a
  // bounds check of their own.
  wchar_t At(size_t i) const { return i < m_text.size() ? m_text[i] : L'\0'; }
  bool AtEnd() const { return m_nPos >= m_text.size(); }

  bool SkipSpace() {
    while (!AtEnd() && (m_text[m_nPos] == L' ' || m_text[m_nPos] == L'\t' || IsLineBreak(m_text[m_nPos]))) ++m_nPos;
    return !AtEnd();
  }

  void AddBlank() {
    if (!m_strLine.empty() && m_strLine.back() != L' ') m_strLine += L' ';
  }

  // Reads one line up to its break, a comment that ends it, or the end.
  void ScanLine() {
    while (!AtEnd()) {
      wchar_t c = m_text[m_nPos++];
      if (c == L'/' && At(m_nPos) == L'/') {
        // A line comment ends at the next line break of either kind.
        while (!AtEnd() && !IsLineBreak(m_text[m_nPos])) ++m_nPos;
        break;
      }
      if (c == L'/' && At(m_nPos) == L'*') {
        ++m_nPos;
        bool lineBreak = false;
        while (!AtEnd() && !(m_text[m_nPos] == L'*' && At(m_nPos + 1) == L'/')) lineBreak |= IsLineBreak(m_text[m_nPos++]);
        // A comment that never closes swallows the rest, but the text before it still becomes a
        // line.
        if (AtEnd()) break;
        m_nPos += 2;
        if (lineBreak) break;
        AddBlank();
        continue;
      }
      if (IsLineBreak(c)) {
        if (c == L'\r' && At(m_nPos) == L'\n') ++m_nPos;
        break;
      }
      if (c == L' ' || c == L'\t') {
        AddBlank();
      } else {
        m_strLine += c;
      }
    }
    EndLine();
  }

  void EndLine() {
    while (!m_strLine.empty() && m_strLine.back() == L' ') m_strLine.pop_back();
    if (m_strLine.empty()) return;
    SSectionLine line;
    std::wstring name, value;
    if (!ParseSectionHeader(m_strLine, name, value)) {
      line.m_strKey = std::move(m_strLine);
    } else if (value.empty()) {
      line.m_strKey = name;
      line.m_nFlags = static_cast<uint32_t>(-1);
    } else {
      line.m_strKey = name + L" " + value;
      // The name is not empty here, so the flag cannot be 0 and pass for an ordinary line: "[Name
      // extra]" gives the key "Name extra" and 4.
      line.m_nFlags = static_cast<uint32_t>(name.size());
    }
    m_lines.push_back(std::move(line));
    m_strLine.clear();
  }

  std::wstring_view m_text;
  size_t m_nPos = 0;
  std::wstring m_strLine;
  std::vector<SSectionLine> m_lines;
};

}  // namespace

std::vector<SSectionLine> ParseSectionText(std::wstring_view text) { return CSectionScanner(text).Scan(); }

bool ParseSectionHeader(std::wstring_view line, std::wstring& name, std::wstring& value) {
  name.clear();
  value.clear();
  size_t close = line.find(L']');
  if (!line.starts_with(L'[') || close == std::wstring_view::npos) return false;
  // The line starts with "[", so close is at least 1 and the length cannot wrap; "[]" gives an
  // empty name and so false.
  std::wstring_view inner = TrimBlanks(line.substr(1, close - 1));
  size_t blank = inner.find_first_of(L" \t");
  name = inner.substr(0, blank);
  if (blank != std::wstring_view::npos) value = TrimBlanks(inner.substr(blank));
  return !name.empty();
}

std::wstring FormatSectionText(const std::vector<SSectionLine>& lines) {
  std::wstring text;
  for (const SSectionLine& line : lines) {
    text += line.m_nFlags ? L"[" + line.m_strKey + L"]" : line.m_strKey;
    text += L"\r\n";
  }
  return text;
}
