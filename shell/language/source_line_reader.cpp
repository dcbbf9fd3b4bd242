/*
 * Turns source lines into code text in one pass; m_nComment carries an open block comment from one
 * Read to the next, so lines must go through the same reader in order.
 */
#include "shell/language/source_line_reader.h"

std::wstring CSourceLineReader::Read(std::wstring_view line, EProblem& problem) {
  problem = EProblem::kNone;
  std::wstring out;
  int nQuotes = 0;
  if (m_nComment != 3) m_nComment = 0;
  size_t i = 0;
  while (i < line.size()) {
    wchar_t c = line[i];
    wchar_t next = i + 1 < line.size() ? line[i + 1] : 0;
    if (m_nComment == 0) {
      if (c <= L' ') {
        ++i;
        continue;
      }
      m_nComment = 1;
    }
    if (m_nComment >= 2) {
      size_t nClose = line.find(L"*/", i);
      if (nClose == std::wstring_view::npos) break;
      i = nClose + 2;
      if (m_nComment == 2) out += L' ';
      m_nComment = m_nComment == 2 ? 1 : 0;
      continue;
    }
    if (c == L'`') {
      if (i + 1 >= line.size()) {
        problem = EProblem::kEscapeAtEnd;
        break;
      }
      out += c;
      out += next;
      i += 2;
    } else if (c == L'/' && next == L'/') {
      break;
    } else if (c == L'/' && next == L'*') {
      m_nComment = 2;
      i += 2;
    } else {
      if (c == L'\'') ++nQuotes;
      out += c;
      ++i;
    }
  }
  if (m_nComment == 2) m_nComment = 3;
  // Quotes are not checked on a line that ends inside a block comment.
  if (problem == EProblem::kNone && m_nComment == 1 && nQuotes % 2 == 1) problem = EProblem::kOddQuotes;
  size_t nEnd = out.size();
  while (nEnd > 0 && out[nEnd - 1] <= L' ') --nEnd;
  out.resize(nEnd);
  return out;
}

std::wstring ReadCodeLine(std::wstring_view line) {
  CSourceLineReader::EProblem problem;
  return CSourceLineReader().Read(line, problem);
}
