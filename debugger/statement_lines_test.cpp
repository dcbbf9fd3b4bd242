/*
 * Checks FindStatementLines against short macro sources, each written as one string. Classify cuts
 * a source at its newlines and passes all its lines in one call, so that a comment left open on
 * one line reaches the next, then turns the flags into a string of marks to compare with the
 * expected one.
 */
#include "debugger/statement_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace statement_lines_test {

// Each case: source lines joined by "\n", and per line 's' (can hold a
// statement) or '.' (cannot).
struct SCase {
  const wchar_t* m_pszSource;
  const char* m_pszExpected;
};

std::string Classify(const std::wstring& source) {
  std::vector<std::wstring_view> lines;
  std::wstring_view rest = source;
  // The pieces are views into source, so nothing is copied. Dropping nEnd + 1 characters removes
  // the newline as well: "a\nb" gives "a" here and leaves "b".
  for (size_t nEnd; (nEnd = rest.find(L'\n')) != std::wstring_view::npos; rest.remove_prefix(nEnd + 1))
    lines.push_back(rest.substr(0, nEnd));
  // What follows the last newline is a line too, so an empty source still gives one empty line and
  // one mark.
  lines.push_back(rest);
  std::string marks;
  for (bool bStatement : FindStatementLines(lines)) marks += bStatement ? 's' : '.';
  return marks;
}

TEST(StatementLines, TellsStatementLinesFromTheRest) {
  const SCase cases[] = {
      {L"a = 1", "s"},
      {L"", "."},
      {L" \t ", "."},
      {L"// note", "."},
      {L"  /* note */  ", "."},
      {L"/* a\nstill comment\n end */", "..."},
      {L"/* a\n end */ x = 1", ".s"},
      {L"x = 1 /* open\n closed */", "s."},
      {L"/* one */ /* two */ // three", "."},
      {L"!define X\n  !if defined X\n]endif", "..."},
      {L"[MACRO main]\n  [x]", ".."},
      {L"label:\n  _l2: // comment\nA: B:\nloop: /* c */", "...."},
      {L"label: x = 1\nlabel:x\nx := 1\nx:=1\nx::y", "sssss"},
      {L"1abc:\nab-c:", "ss"},
      // An escaped slash starts no comment.
      {L"`// text\n`/* text\ny = 1", "sss"},
      {L"MSG 'a // b'", "s"},
  };
  for (const SCase& c : cases)
    EXPECT_EQ(Classify(c.m_pszSource), c.m_pszExpected) << std::wstring(c.m_pszSource).size();
}

}  // namespace
