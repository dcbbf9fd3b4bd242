/*
 * Checks the text commands with tables of cases: each gives a command, its words and the expected
 * code and value, and Check runs them in turn in the test's shell. The commands work on their
 * words alone, except where an option makes a word name a shell variable or a table; those tests
 * also check that the source keeps its text.
 */
#include <memory>
#include <string>

#include "items/table/shell_table.h"
#include "library/commands/command_test_support.h"
#include "shell/language/macro_markers.h"

namespace {

// The words are only a view of an array that lives as long as the braced list in the Check call,
// so a case must not be kept after Check returns.
struct SCase {
  const wchar_t* pszCommand;
  std::initializer_list<std::wstring> words;
  int32_t nCode;
  std::wstring strValue;
};

class TextCommandsTest : public CommandTest {
 protected:
  void Check(std::initializer_list<SCase> cases) {
    for (const SCase& c : cases) {
      const SOutcome outcome = Run(c.pszCommand, c.words);
      std::wstring words;
      // The words are joined in brackets so that a failure message shows which case failed, blanks
      // and empty words included.
      for (const std::wstring& w : c.words) words += L" [" + w + L"]";
      EXPECT_EQ(outcome.m_nCode, c.nCode) << c.pszCommand << words;
      EXPECT_EQ(outcome.m_strValue, c.strValue) << c.pszCommand << words;
    }
  }
};

// The marker character that stands for a quote in QUOTE's result, not the apostrophe itself.
const std::wstring kQ(1, kMarkerQuote);

TEST_F(TextCommandsTest, FormatAndNumbers) {
  // 2.25 lies exactly between 2.2 and 2.3 and goes to the even digit. The capped width gives 1024
  // characters in all, 1023 blanks and the 1. INT cuts towards zero after the sum is worked out: 2
  // + 3.7 = 5.7 gives 5, and -7.9 gives -7.
  Check({
      {L"FORMAT", {L"%d-%s", L"7.9", L"x"}, 0, L"7-x"},
      {L"FORMAT", {L"%5.1f|", L"2.25"}, 0, L"  2.2|"},
      {L"FORMAT", {L"%d", L"abc"}, 122, L""},
      {L"FORMAT", {L"%d %d", L"1"}, 121, L""},
      {L"FORMAT", {L"%q", L"1"}, 120, L""},
      // A huge width from outside input is capped, never handed on.
      {L"FORMAT", {L"%999999999d", L"1"}, 0, std::wstring(1023, L' ') + L"1"},
      {L"INT", {L"2", L"+", L"3.7"}, 0, L"5"},
      {L"INT", {L"-7.9"}, 0, L"-7"},
      {L"INT", {L"x"}, 152, L""},
      {L"NUM", {L"1", L"/", L"4"}, 0, L"0.25"},
      {L"NUM", {L"pi"}, 0, L"3.141592653589793"},
      {L"NUMCHECK", {L"abc"}, 299, L""},
      {L"INTCHECK", {}, 299, L""},
      {L"NUMCHECK", {L"0x10"}, 0, L"16"},
      {L"INT", {}, 2, L""},
  });
}

TEST_F(TextCommandsTest, LengthsCutsAndCase) {
  // LINELENGTH counts "ab c", as "/x" is split off as an option. In SUBSTR start and length
  // together may exceed 32 bits, and a start at or past the end gives an empty text. TRIM needs
  // both a side (/L, /T) and characters (/B, /C): /L alone changes nothing, /B alone gives 392.
  Check({
      {L"LENGTH", {L"hello", L"world"}, 0, L"5"},
      {L"LENGTH", {}, 0, L"0"},
      {L"LINELENGTH", {L"ab", L"c/x"}, 0, L"4"},
      {L"WORDS", {L"a", L"'b c'", L"d"}, 0, L"3"},
      {L"WORDS", {}, 0, L"0"},
      {L"SUBSTR", {L"hello", L"1", L"3"}, 0, L"ell"},
      {L"SUBSTR", {L"hello", L"2"}, 0, L"llo"},
      {L"SUBSTR", {L"hello", L"3", L"99"}, 0, L"lo"},
      {L"SUBSTR", {L"hello", L"5"}, 0, L""},
      {L"SUBSTR", {L"hello", L"1", L"0"}, 0, L""},
      {L"SUBSTR", {L"hello", L"-1"}, 254, L""},
      {L"SUBSTR", {L"hello", L"0", L"-2"}, 255, L""},
      {L"SUBSTR", {L"hello", L"1x"}, 65, L""},
      {L"SUBSTR", {L"hello", L"0", L"2z"}, 66, L""},
      {L"SUBSTR", {L"hello", L"2147483647", L"2147483647"}, 0, L""},
      {L"LOWER", {L"MiXed\u00C4\u0178", L"REST"}, 0, L"mixed\u00E4\u00FF"},
      {L"UPPER", {L"stra\u00DFe-\u00E4\u0107\u03B1\u0436"}, 0, L"STRA\u00DFE-\u00C4\u0106\u0391\u0416"},
      {L"REVERSE", {L"abc", L"d"}, 0, L"cba"},
      {L"TRIM", {L"/L/C=x-", L"x-ax-", L"--b"}, 0, L"ax- b"},
      {L"TRIM", {L"/T/B", L"'  a \t\r\n'"}, 0, L"  a"},
      {L"TRIM", {L"/L/T/C=a", L"aaa"}, 0, L""},
      {L"TRIM", {L"/L", L"'  a'", L"b"}, 0, L"  a b"},
      {L"TRIM", {L"/B", L"a"}, 392, L""},
      {L"TRIM", {L"/B/S", L"a"}, 393, L""},
      {L"TRIM", {L"/L"}, 2, L""},
      {L"TRIM", {L"/L/S"}, 351, L""},
  });
}

TEST_F(TextCommandsTest, TranslateAndQuote) {
  // Text put in by a pair is not searched again by the same pair, so "aaa" with a to aa ends at
  // six letters. The next pair does see it: "abc" becomes "bbc" and then "ccc". An empty search
  // text changes nothing.
  Check({
      {L"TRANSLATE", {L"banana", L"an", L"AN"}, 0, L"bANANa"},
      {L"TRANSLATE", {L"aaa", L"a", L"aa"}, 0, L"aaaaaa"},
      {L"TRANSLATE", {L"abc", L"b", L"''"}, 0, L"ac"},
      {L"TRANSLATE", {L"abc", L"a", L"b", L"b", L"c"}, 0, L"ccc"},
      {L"TRANSLATE", {L"ABC", L"a", L"x"}, 0, L"ABC"},
      {L"TRANSLATE", {L"abc", L"''", L"x"}, 0, L"abc"},
      {L"TRANSLATE", {L"abc", L"a", L"b", L"c"}, 2, L""},
      {L"QUOTE", {L"a", L"b"}, 0, kQ + L"a b" + kQ},
      {L"QUOTE", {L"/E", L"a", L"b"}, 0, kQ + L"a" + kQ + L" " + kQ + L"b" + kQ},
      {L"QUOTE", {L"/E"}, 0, L""},
      {L"QUOTE", {L"/R", L"it's", L"[x]"}, 0, L"it" + kQ + L"s " + std::wstring(1, kMarkerOpenBracket) + L"x" +
                                                     std::wstring(1, kMarkerCloseBracket)},
  });
}

TEST_F(TextCommandsTest, SearchesAndPicks) {
  // KEYWORD takes the first entry that begins with the word, so "ma" finds "max" before "mag"; a
  // number serves as the index itself. /F demands the whole word and turns numbers off, and /C
  // makes case count. TOKEN joins its words with blanks and treats a run of delimiters as one, so
  // token 1 of "a,,b" is "b". /S turns an index out of range from an empty value into 260.
  Check({
      {L"STRCHR", {L"lo", L"hello"}, 0, L"2"},
      {L"STRCHR", {L"/R", L"lo", L"hello"}, 0, L"4"},
      {L"STRCHR", {L"/R", L"l", L"hello"}, 0, L"3"},
      {L"STRCHR", {L"z", L"hello"}, 0, L"-1"},
      {L"STRCHR", {L"''", L"hello"}, 65, L""},
      {L"STRCHR", {L"/S", L"''", L"hello"}, 364, L""},
      {L"STRCHR", {L"a"}, 2, L""},
      {L"STRCHR", {L"/S", L"a"}, 351, L""},
      {L"KEYWORD", {L"ma", L"min", L"max", L"mag"}, 0, L"1"},
      {L"KEYWORD", {L"MAX", L"min", L"max"}, 0, L"1"},
      {L"KEYWORD", {L"1", L"a", L"b"}, 0, L"1"},
      {L"KEYWORD", {L"/F", L"1", L"a", L"b"}, 0, L"-1"},
      {L"KEYWORD", {L"/F", L"ma", L"max"}, 0, L"-1"},
      {L"KEYWORD", {L"/F/C", L"Max", L"max", L"Max"}, 0, L"1"},
      {L"KEYWORD", {L"/F", L"Max", L"max", L"Max"}, 0, L"0"},
      {L"KEYWORD", {L"x"}, 0, L"-1"},
      {L"KEYWORD", {L"''", L"a"}, 0, L"-1"},
      {L"WORD", {L"0", L"a", L"b"}, 0, L"a"},
      {L"WORD", {L"1", L"a", L"b"}, 0, L"b"},
      {L"WORD", {L"2", L"a", L"b"}, 0, L""},
      {L"WORD", {L"x", L"a"}, 0, L""},
      {L"WORD", {}, 2, L""},
      {L"TOKEN", {L"/D=,", L"1", L"a,,b"}, 0, L"b"},
      {L"TOKEN", {L"/D=,", L"0", L",,a,b"}, 0, L"a"},
      {L"TOKEN", {L"/D=,", L"2", L"a,b"}, 0, L""},
      {L"TOKEN", {L"/D=,", L"1", L"a", L"b,c"}, 0, L"c"},
      {L"TOKEN", {L"/D=", L"1", L"a,b", L"c"}, 0, L"c"},
      {L"TOKEN", {L"/S", L"5", L"a"}, 260, L""},
      {L"TOKEN", {L"/S", L"-1", L"a"}, 260, L""},
      {L"TOKEN", {L"/S", L"x", L"a"}, 64, L""},
      {L"TOKEN", {L"5", L"a"}, 0, L""},
  });
}

TEST_F(TextCommandsTest, VariableOptionsReadTheVariablesText) {
  m_shell.SetVariable(L"v", L"  padded  ");
  m_shell.SetVariable(L"s", L"a.b.c");
  // With /V only the text to work on is a variable's name. The set in the first STRCHR is the
  // letter "s" itself, which "a.b.c" does not contain, hence -1.
  Check({
      {L"TRIM", {L"/L/T/B/V", L"v"}, 0, L"padded"},
      {L"STRCHR", {L"/V", L"s", L"s"}, 0, L"-1"},
      {L"STRCHR", {L"/V/R", L".", L"s"}, 0, L"3"},
      {L"TRANSLATE", {L"/V", L"s", L".", L"'/'"}, 0, L"a/b/c"},
  });
  EXPECT_EQ(Var(L"v"), L"  padded  ");
  EXPECT_EQ(Var(L"s"), L"a.b.c");
}

TEST_F(TextCommandsTest, TranslateReadsATableEntry) {
  auto* pTable = new CShellTable(&m_shell, 1, 0, 0, 0);
  int32_t nRow = 0;
  EXPECT_TRUE(pTable->AppendRows(nRow, 2));
  EXPECT_TRUE(pTable->SetCellText(0, 0, L"first line", nullptr));
  EXPECT_TRUE(pTable->SetCellText(1, 0, L"second line", nullptr));
  // The test does not delete the table after this but goes on using pTable, so the item has to
  // stay in the shell until the last check.
  m_shell.AddItem(L"tab", pTable, 0);
  // The table has rows 0 and 1. Position 2, just behind the last row, reads as an empty text,
  // while 3 and -1 are refused with 65.
  Check({
      {L"TRANSLATE", {L"/T", L"tab", L"1", L"line", L"row"}, 0, L"second row"},
      {L"TRANSLATE", {L"/T", L"tab", L"2", L"a", L"b"}, 0, L""},
      {L"TRANSLATE", {L"/T", L"tab", L"3", L"a", L"b"}, 65, L""},
      {L"TRANSLATE", {L"/T", L"tab", L"-1", L"a", L"b"}, 65, L""},
      {L"TRANSLATE", {L"/T", L"nosuch", L"0", L"a", L"b"}, 64, L""},
      {L"TRANSLATE", {L"/T", L"tab", L"0", L"a"}, 2, L""},
      {L"TRANSLATE", {L"/T", L"tab", L"0", L"a", L"b", L"c"}, 2, L""},
  });
  std::wstring text;
  pTable->GetCellText(1, 0, text);
  // The replacement went into the value only; the cell is unchanged.
  EXPECT_EQ(text, L"second line");
}

}  // namespace
