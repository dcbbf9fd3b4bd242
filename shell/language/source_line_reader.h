#pragma once

#include <string>
#include <string_view>

// Reads macro source lines into code text as a macro file's lines are read:
// indentation goes, "//" ends the line, "/*" to "*/" is dropped (over lines
// too; one that closes on its own line leaves a blank), a backquote keeps
// itself and the character after it, trailing blanks go. Comment markers
// count inside quotes too.
class CSourceLineReader {
 public:
  enum class EProblem { kNone, kEscapeAtEnd, kOddQuotes };

  // The code text of the next line; `problem` says what is wrong with it.
  std::wstring Read(std::wstring_view line, EProblem& problem);
  // True while a block comment is open at the end of the last line.
  bool InComment() const { return m_nComment >= 2; }

 private:
  // 0 at a line's start, 1 in text, 2 in a block comment begun on this
  // line, 3 in one begun on an earlier line.
  int m_nComment = 0;
};

// The code text of a line read alone, such as a command another program
// sends: a comment never reaches past it.
std::wstring ReadCodeLine(std::wstring_view line);
