/*
 * Runs the READ commands through the shell and compares code, value and variables with tables of
 * cases. Variables are preset to a mark before a table case runs, so that an untouched one can be
 * told from one set to empty. The file and table tests build their own items, add them to the
 * shell by name and let the statements find them there. The file test depends on its order, as
 * each successful READ uses up a line.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "items/file/shell_file.h"
#include "items/table/shell_table.h"
#include "library/commands/command_test_support.h"
#include "platform/text/utf8.h"

namespace {

using SVars = std::vector<std::pair<const wchar_t*, std::wstring>>;

struct SReadCase {
  // The list only refers to its words, whose storage lives as long as the array of cases
  // initialised with them; copying the list copies no words.
  std::initializer_list<std::wstring> words;  // READSTR's words
  int32_t nCode;
  std::wstring strValue;  // the statement's value (#READ after success)
  SVars vars;             // expected afterwards; "-" was preset and must stay
};

class ReadCommandsTest : public CommandTest {
 protected:
  // No case assigns "-", so a value left by an earlier case cannot pass for a result of the
  // present one.
  void Reset() {
    for (const wchar_t* name : {L"x", L"y", L"z", L"a", L"b"}) m_shell.SetVariable(name, L"-");
  }
  void CheckVars(const SVars& vars, const std::wstring& context) {
    for (const auto& [name, value] : vars) EXPECT_EQ(Var(name), value) << context << " variable " << name;
  }
};

TEST_F(ReadCommandsTest, ReadstrTemplates) {
  // In 'a:b:c' x stops at the first colon and y, being last, takes "b:c". With ';' as separator
  // nothing matches, so x takes the whole text, y is not reached and the count is 1. In ':b' x
  // comes out empty: it keeps "-" but still counts. Escapes also hold while skipping: in
  // 'p`;q;r;s' the first semicolon is literal, the second ends the skipped part, and x gets "r;s".
  const SReadCase cases[] = {
      {{L"'a:b:c'", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"a"}, {L"y", L"b:c"}}},
      {{L"'one  two  three'", L"a", L"b"}, 0, L"2", {{L"a", L"one"}, {L"b", L"two  three"}}},
      {{L"' a :  b '", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"a"}, {L"y", L"b"}}},
      {{L"/T", L"' a : b '", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L" a "}, {L"y", L" b "}}},
      {{L"'a b'", L"x", L"y", L"z"}, 0, L"2", {{L"x", L"a"}, {L"y", L"b"}, {L"z", L"-"}}},
      {{L"'a:b'", L"x", L"';'", L"y"}, 0, L"1", {{L"x", L"a:b"}, {L"y", L"-"}}},
      {{L"'aXb'", L"x", L"'x'", L"y"}, 0, L"2", {{L"x", L"a"}, {L"y", L"b"}}},
      {{L"'a b'", L"x", L"''", L"y"}, 0, L"2", {{L"x", L"a"}, {L"y", L"b"}}},
      {{L"'key=val=1'", L"'='", L"x"}, 0, L"1", {{L"x", L"val=1"}}},
      {{L"'a,b'", L"x", L"','"}, 0, L"1", {{L"x", L"a"}}},
      {{L"':b'", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"-"}, {L"y", L"b"}}},
      {{L"/E", L"'a`:b:c'", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"a:b"}, {L"y", L"c"}}},
      {{L"/E", L"'a` b c'", L"x", L"y"}, 0, L"2", {{L"x", L"a b"}, {L"y", L"c"}}},
      {{L"/E", L"'p`;q;r;s'", L"';'", L"x"}, 0, L"1", {{L"x", L"r;s"}}},
      {{L"/E=!", L"'a!:b:c'", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"a:b"}, {L"y", L"c"}}},
      {{L"'a`:b'", L"x", L"':'", L"y"}, 0, L"2", {{L"x", L"a`"}, {L"y", L"b"}}},
      {{L"/D", L"'a'", L"x", L"':'", L"y"}, 0, L"1", {{L"x", L"a"}, {L"y", L""}}},
      {{L"/N", L"' a:b '", L"x"}, 0, L"1", {{L"x", L" a:b "}}},
      {{L"/N", L"'a'", L"x", L"y"}, 3, L"0", {{L"x", L"-"}}},
      {{L"''", L"x", L"y"}, 0, L"0", {{L"x", L"-"}}},
      {{L"'a'"}, 2, L"0", {}},
  };
  for (const SReadCase& c : cases) {
    Reset();
    const SOutcome outcome = Run(L"READSTR", c.words);
    // An initializer_list has no index operator, hence begin()[0]; each case needs at least one
    // word.
    const std::wstring context = L"READSTR " + std::wstring(c.words.begin()[0]);
    EXPECT_EQ(outcome.m_nCode, c.nCode) << context;
    EXPECT_EQ(outcome.m_strValue, c.strValue) << context;
    CheckVars(c.vars, context);
  }
}

// The source is not #ARGV, so its text is cut by the template, and the source variable keeps its
// text.
TEST_F(ReadCommandsTest, ReadvarReadsTheVariableText) {
  m_shell.SetVariable(L"line", L"10 20 30");
  const SOutcome outcome = Run(L"READVAR", {L"line", L"a", L"b"});
  EXPECT_EQ(outcome.m_nCode, 0);
  EXPECT_EQ(outcome.m_strValue, L"2");
  CheckVars({{L"a", L"10"}, {L"b", L"20 30"}, {L"line", L"10 20 30"}}, L"READVAR");
}

TEST_F(ReadCommandsTest, ReadTakesLinesUntilTheEndOfAFile) {
  namespace fs = std::filesystem;
  // The process id keeps test runs that share the temporary directory from using the same file.
  const fs::path path = fs::temp_directory_path() / ("zeq_read_" + std::to_string(::getpid()) + ".txt");
  // Binary mode writes the line ends exactly as given; the expected "v1" shows that no carriage
  // return reaches the variable.
  std::ofstream(path, std::ios::binary) << "k1=v1\r\nk2=v2\r\n";
  int rc = -1;
  auto* pFile = new CShellFile(&m_shell, CShellFile::kText | CShellFile::kRead, platform::FromUtf8(path.string()), rc);
  ASSERT_EQ(rc, 0);
  m_shell.AddItem(L"f", pFile, 0);
  // The same statement runs twice and gets the next line each time. In "k1=v1" k takes the text
  // before "=" and v the rest, hence the count of 2.
  for (const wchar_t* pszValue : {L"v1", L"v2"}) {
    const SOutcome outcome = Run(L"READ", {L"f", L"k", L"'='", L"v"});
    EXPECT_EQ(outcome.m_nCode, 0);
    EXPECT_EQ(outcome.m_strValue, L"2");
    EXPECT_EQ(Var(L"v"), pszValue);
  }
  // Both lines are used up, so this read fails, and so do the repeated ones below; option S only
  // changes the code from 455 to 316.
  EXPECT_EQ(Run(L"READ", {L"f", L"v"}).m_nCode, 455);
  EXPECT_EQ(Run(L"READ", {L"f", L"v"}).m_strValue, L"0");
  EXPECT_EQ(Run(L"READ", {L"/S", L"f", L"v"}).m_nCode, 316);
  EXPECT_EQ(Run(L"READ", {L"nosuch", L"v"}).m_nCode, 64);
  EXPECT_EQ(Run(L"READ", {L"/S", L"nosuch", L"v"}).m_nCode, 363);
  EXPECT_EQ(Run(L"READ", {L"f"}).m_nCode, 2);
  // The failed reads returned before the template was applied, so v still holds the value from the
  // second line.
  EXPECT_EQ(Var(L"v"), L"v2");
  // The lock guard has released the item after successful and failed reads alike.
  EXPECT_EQ(pFile->GetLockOwner(), LockOwner::kNone);
  fs::remove(path);
}

TEST_F(ReadCommandsTest, ReadtabReadsRowsCellsAndFieldDescriptions) {
  auto* pTable = new CShellTable(&m_shell, 2, CShellTable::kExtended, 0, 0);
  pTable->DefineField(false, nullptr, 0, kFieldString, L"name", 0, 0);
  pTable->DefineField(false, nullptr, 1, kFieldInt, L"count", 0, 0);
  int32_t nRow = 0;
  EXPECT_TRUE(pTable->AppendRows(nRow, 2));
  EXPECT_FALSE(pTable->SetRowFromText(0, L"apple;3").Any());
  EXPECT_FALSE(pTable->SetRowFromText(1, L"pear;7").Any());
  m_shell.AddItem(L"tab", pTable, 0);
  std::wstring description;
  // The expected text is taken from the table itself, so the case with options C and N does not
  // depend on how a description is worded.
  pTable->GetFieldFormatText(1, description);

  struct SCase {
    std::initializer_list<std::wstring> words;
    int32_t nCode;
    std::wstring strValue;
    SVars vars;
  };
  // The table has entries 0 and 1. Entry 2, one past the last, reads as an empty text with code 0,
  // and entry 3 is refused with 65. With option F entry 2 is an error, because there is no cell to
  // read. "x" as an entry number gives the soft code 364.
  const SCase cases[] = {
      {{L"tab", L"1", L"x", L"';'", L"y"}, 0, L"2", {{L"x", L"pear"}, {L"y", L"7"}}},
      {{L"tab", L"2", L"x"}, 0, L"0", {{L"x", L"-"}}},
      {{L"tab", L"3", L"x"}, 65, L"0", {{L"x", L"-"}}},
      {{L"/S", L"tab", L"x", L"y"}, 364, L"0", {}},
      {{L"/F", L"tab", L"0", L"count", L"x"}, 0, L"1", {{L"x", L"3"}}},
      {{L"/F", L"tab", L"0", L"weight", L"x"}, 57, L"0", {{L"x", L"-"}}},
      {{L"/F/S", L"tab", L"2", L"name", L"x"}, 389, L"0", {}},
      {{L"/F", L"tab", L"0", L"name"}, 2, L"0", {}},
      {{L"/C/N", L"tab", L"count", L"x"}, 0, L"1", {{L"x", description}}},
      {{L"/C", L"tab", L"weight", L"x"}, 57, L"0", {}},
      {{L"nosuch", L"0", L"x"}, 64, L"0", {}},
      {{L"tab", L"0"}, 2, L"0", {}},
  };
  for (const SCase& c : cases) {
    Reset();
    const SOutcome outcome = Run(L"READTAB", c.words);
    const std::wstring context = L"READTAB " + std::wstring(c.words.begin()[0]) + L" " + c.words.begin()[1];
    EXPECT_EQ(outcome.m_nCode, c.nCode) << context;
    EXPECT_EQ(outcome.m_strValue, c.strValue) << context;
    CheckVars(c.vars, context);
  }
  // If both were empty, the comparison with the description above would hold without proving
  // anything.
  EXPECT_FALSE(description.empty());
}

TEST_F(ReadCommandsTest, CellMessagesSplitIntoTheirParts) {
  // The first name holds the message and the other seven receive its parts, so values[k] below
  // belongs to names[k + 1].
  const std::initializer_list<std::wstring> names = {L"m", L"r", L"c", L"k", L"n", L"t", L"f", L"rest"};
  struct SCase {
    std::wstring strMessage;
    int32_t nCode;
    std::vector<std::wstring> values;  // r c k n t f rest; "-" untouched
  };
  // The fourth number is the length of the text behind it: in "3 4 0 6 a b  c 2 x" six characters
  // give "a b  c", blanks included, and 0 gives an empty text. Parts are stored as they are read,
  // so an error keeps those before it: "3 4 x" sets two, and a length of 50 is stored although the
  // text is too short for it.
  const SCase cases[] = {
      {L"3 4 0 5 hello 1 rest of it", 0, {L"3", L"4", L"0", L"5", L"hello", L"1", L"rest of it"}},
      {L"3 4 0 6 a b  c 2 x", 0, {L"3", L"4", L"0", L"6", L"a b  c", L"2", L"x"}},
      {L"1 2 3 0  9", 0, {L"1", L"2", L"3", L"0", L"", L"9", L""}},
      {L"3 4 x 1 a 1 r", 477, {L"3", L"4", L"-", L"-", L"-", L"-", L"-"}},
      {L"3 -4 0 1 a 1 r", 477, {L"3", L"-", L"-", L"-", L"-", L"-", L"-"}},
      {L"1 2 3 50 short", 477, {L"1", L"2", L"3", L"50", L"-", L"-", L"-"}},
      {L"1 2 3 5 hello", 477, {L"1", L"2", L"3", L"5", L"hello", L"-", L"-"}},
      {L"", 477, {L"-", L"-", L"-", L"-", L"-", L"-", L"-"}},
  };
  for (const SCase& c : cases) {
    for (const std::wstring& name : names) m_shell.SetVariable(name, L"-");
    m_shell.SetVariable(L"m", c.strMessage);
    // A mark the command does not write itself, which shows that an error leaves #READ alone while
    // success sets it to 0.
    m_shell.SetVariable(L"#READ", L"stale");
    const SOutcome outcome = Run(L"PARSECELLMSG", names);
    EXPECT_EQ(outcome.m_nCode, c.nCode) << c.strMessage;
    EXPECT_EQ(outcome.m_strValue, L"") << c.strMessage;
    for (size_t k = 0; k < c.values.size(); ++k)
      EXPECT_EQ(Var(names.begin()[k + 1].c_str()), c.values[k]) << c.strMessage << " variable " << k + 1;
    EXPECT_EQ(Var(L"#READ"), c.nCode == 0 ? L"0" : L"stale") << c.strMessage;
  }
  // The longer keyword with nine words, one more than the message and its seven parts.
  EXPECT_EQ(Run(L"PARSECELLMESSAGE", {L"m", L"r", L"c", L"k", L"n", L"t", L"f", L"rest", L"more"}).m_nCode, 3);
}

}  // namespace
