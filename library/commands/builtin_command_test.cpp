/*
 * Tests how InvokeBuiltinCommand treats a record, using a fake handler in place of real commands.
 * A test sets in g_call what the handler shall return and write, builds a record by hand and
 * invokes it. Afterwards it compares what the handler saw, the return code, the statement's value
 * and the soft flag. The last test stands apart and checks the word order of the sub-keyword
 * tables, whose indexes serve as modes.
 */
#include "library/commands/builtin_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/commands/command_keywords.h"
#include "shell/core/shell.h"

namespace {

// What the fake handler saw, and what it does.
struct SCall {
  // Stays false when the arguments are refused before the handler is reached.
  bool m_bCalled = false;
  // Starts at -1, which no real call passes, so an untouched field can't be mistaken for a count
  // of 0.
  int32_t m_nArgc = -1;
  std::wstring m_strFirst;
  size_t m_nOptions = 0;
  int32_t m_nMode = -1;
  int32_t m_nReturn = 0;
  std::wstring m_strWrite;     // written into the result
  std::wstring m_strVariable;  // set as RESULT
};
// Global because a CommandHandler is a plain function pointer and has no room for a context of the
// test's own.
SCall g_call;

// Notes its arguments in g_call first, then acts on the settings the test placed there. The first
// word is read just when argc is above 0, as argv may be empty.
int32_t FakeHandler(CShell& shell, int32_t argc, std::span<CommandWord> argv, std::span<const OptionEntry> options,
                    int32_t mode, std::wstring& result) {
  g_call.m_bCalled = true;
  g_call.m_nArgc = argc;
  g_call.m_strFirst = argc > 0 ? argv[0].m_strText : L"";
  g_call.m_nOptions = options.size();
  g_call.m_nMode = mode;
  if (!g_call.m_strVariable.empty()) shell.SetVariable(L"RESULT", g_call.m_strVariable);
  result = g_call.m_strWrite;
  return g_call.m_nReturn;
}

class InvokeBuiltinCommandTest : public ::testing::Test {
 protected:
  // Clears what the previous call left. Tests that loop over cases call it again themselves, since
  // the framework runs it once per test.
  void SetUp() override { g_call = {}; }

  int32_t Invoke(const SBuiltinCommand& command, const std::vector<std::wstring>& texts) {
    std::vector<CommandWord> words;
    for (const std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
    // A marker that must be gone afterwards; a value that was never set would show up as this
    // text.
    m_strValue = L"stale";
    return InvokeBuiltinCommand(m_shell, command, words, m_strValue, m_bSoft);
  }

  CShell m_shell{nullptr, nullptr};
  std::wstring m_strValue;
  bool m_bSoft = false;
};

TEST_F(InvokeBuiltinCommandTest, StatementValueFollowsResultVariableAndDefault) {
  struct Case {
    const wchar_t* pszResultVar;
    const wchar_t* pszDefault;
    int32_t nReturn;
    const wchar_t* pszValue;
  };
  // With a result variable, success yields that variable: RC gives the code, RESULT gives "set". A
  // failure yields the default if there is one, else the code as text, so code 7 gives "*" or "7".
  // Without a result variable the handler's own text stays, except that a failure with a default
  // yields the default. A default has no effect after success.
  const Case cases[] = {
      {L"RC", nullptr, 0, L"0"},          {L"RC", nullptr, 143, L"143"},
      {L"RESULT", nullptr, 0, L"set"},    {L"RESULT", L"*", 7, L"*"},
      {L"RESULT", nullptr, 7, L"7"},      {nullptr, L"0", 7, L"0"},
      {nullptr, nullptr, 0, L"written"},  {nullptr, nullptr, 7, L"written"},
      {nullptr, L"*", 0, L"written"},
  };
  for (const Case& c : cases) {
    SetUp();
    g_call.m_nReturn = c.nReturn;
    g_call.m_strWrite = L"written";
    g_call.m_strVariable = L"set";
    // Mode 5 has to reach the handler unchanged, because the record has no sub-keywords.
    SBuiltinCommand command{nullptr, FakeHandler, false, 0, 5, nullptr, c.pszResultVar, c.pszDefault};
    EXPECT_EQ(Invoke(command, {L"x"}), c.nReturn);
    EXPECT_EQ(m_strValue, c.pszValue) << (c.pszResultVar ? c.pszResultVar : L"-") << " " << c.nReturn;
    EXPECT_EQ(g_call.m_nMode, 5);
  }
}

TEST_F(InvokeBuiltinCommandTest, TooFewArgumentsAfterOptionsSkipsTheHandler) {
  SBuiltinCommand rc{nullptr, FakeHandler, true, 1, 0, nullptr, L"RC", nullptr};
  // The word /s is nothing but an option, so no argument is left where one is needed.
  EXPECT_EQ(Invoke(rc, {L"/s"}), 2);
  EXPECT_FALSE(g_call.m_bCalled);
  EXPECT_EQ(m_strValue, L"2");
  EXPECT_FALSE(m_bSoft);

  SBuiltinCommand star{nullptr, FakeHandler, true, 2, 0, nullptr, L"RESULT", L"*"};
  // One argument where two are needed: RESULT is not consulted and the default becomes the value.
  EXPECT_EQ(Invoke(star, {L"a"}), 2);
  EXPECT_EQ(m_strValue, L"*");

  // Without extraction the slash word counts as an argument.
  SBuiltinCommand plain{nullptr, FakeHandler, false, 1, 0, nullptr, nullptr, nullptr};
  EXPECT_EQ(Invoke(plain, {L"/s"}), 0);
  EXPECT_EQ(g_call.m_nArgc, 1);
  EXPECT_EQ(g_call.m_nOptions, 0u);
  EXPECT_EQ(g_call.m_strFirst, L"/s");
}

TEST_F(InvokeBuiltinCommandTest, PassesTheWordsLeftAfterOptions) {
  SBuiltinCommand command{nullptr, FakeHandler, true, 1, 0, nullptr, nullptr, nullptr};
  // Three words go in. /a disappears as a pure option and x/b splits into the word x and the
  // option b, which leaves two words and two options.
  EXPECT_EQ(Invoke(command, {L"/a", L"x/b", L"y"}), 0);
  EXPECT_EQ(g_call.m_nArgc, 2);
  EXPECT_EQ(g_call.m_strFirst, L"x");
  EXPECT_EQ(g_call.m_nOptions, 2u);
}

TEST_F(InvokeBuiltinCommandTest, SubKeywordSelectsTheMode) {
  // Mode 99 must never arrive, since the index of the sub-keyword takes its place.
  SBuiltinCommand command{L"NEW", FakeHandler, true, 1, 99, &ItemTypeKeywords(), L"RESULT", L"*"};
  struct Case {
    const wchar_t* pszWord;
    int32_t nMode;  // -1: refused with 64, which EMSG says
  };
  // A keyword may be shortened, written in lower case or given as its index. There are 12 item
  // types, so 11 is the last valid number and 12 is refused.
  const Case cases[] = {{L"T", 0}, {L"table", 0}, {L"0", 0}, {L"DCOM", 11}, {L"11", 11},
                        {L"12", -1}, {L"X", -1}, {L"-1", -1}};
  for (const Case& c : cases) {
    SetUp();
    // The option in front is taken out before the sub-keyword is looked up, so the keyword counts
    // as the first argument though it is the second word.
    int32_t nCode = Invoke(command, {L"/s", c.pszWord, L"name"});
    if (c.nMode < 0) {
      EXPECT_EQ(nCode, 64) << c.pszWord;
      EXPECT_FALSE(g_call.m_bCalled) << c.pszWord;
      EXPECT_EQ(m_strValue, L"*");
      // SetReturnCode gets nothing but the number, so the refused word and the command name in
      // EMSG must have been kept from the failed call.
      m_shell.SetReturnCode(nCode);
      EXPECT_EQ(m_shell.GetVariable(L"EMSG"), std::wstring(L"first argument or sub-command is invalid: '") + c.pszWord +
                                                  L"' should be a sub-command of NEW");
    } else {
      EXPECT_EQ(g_call.m_nMode, c.nMode) << c.pszWord;
      EXPECT_EQ(g_call.m_strFirst, c.pszWord) << "the keyword stays in argv";
      EXPECT_EQ(g_call.m_nArgc, 2);
    }
  }
}

TEST_F(InvokeBuiltinCommandTest, ReportsSoftCodes) {
  SBuiltinCommand command{nullptr, FakeHandler, false, 0, 0, nullptr, nullptr, nullptr};
  // Success counts as soft too. Going from true to false between 363 and 64 also shows that the
  // flag is written anew by each call.
  const std::pair<int32_t, bool> cases[] = {{0, true}, {363, true}, {64, false}, {9999, false}};
  for (auto [nCode, bSoft] : cases) {
    g_call.m_nReturn = nCode;
    EXPECT_EQ(Invoke(command, {}), nCode);
    EXPECT_EQ(m_bSoft, bSoft) << nCode;
  }
}

TEST(CommandKeywordsTest, ListsHaveTheirWordsInIndexOrder) {
  struct Case {
    const KeywordTable& table;
    int32_t nCount;
    const wchar_t* pszFirst;
    const wchar_t* pszLast;
  };
  const Case cases[] = {
      {ItemTypeKeywords(), 12, L"TABLE", L"DCOM"},
      {ListKindKeywords(), 17, L"TABLE", L"CLASS"},
      {MessageKindKeywords(), 10, L"LOOP", L"NOMAIN"},
      {SourceKindKeywords(), 4, L"MACROCODE", L"SOURCECODE"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.GetCount(), c.nCount) << c.pszFirst;
    // Checking both ends against the count catches a word added, lost or moved at either end of a
    // list.
    EXPECT_EQ(c.table.FindExact(c.pszFirst), 0) << c.pszFirst;
    EXPECT_EQ(c.table.FindExact(c.pszLast), c.nCount - 1) << c.pszLast;
  }
  // SHELL follows directly after the 12 item types, which take the indexes 0 to 11.
  EXPECT_EQ(ListKindKeywords().FindExact(L"SHELL"), 12);
  // Ties the index to the shell's own type codes: a keyword's index plus 2 is the item type.
  EXPECT_EQ(ItemTypeKeywords().FindExact(L"INSTANCE") + 2, CShell::kInstance);
}

}  // namespace
