/*
 * Checks the real command records, first as a table and then by running some of them. The first
 * test compares lookup by name with lookup by index. The fixture then sends plain words through
 * InvokeBuiltinCommand with a real shell and looks at the return code and the statement's value.
 * No sound file is opened in that shell, which some of the SEGMENT cases rely on.
 */
#include "library/commands/builtin_command_table.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "shell/core/shell.h"
#include "shell/language/builtin_command_names.h"

namespace {

// Gives null for an unknown name, so the tests can compare the result directly with a record's
// address.
const SBuiltinCommand* Find(std::wstring_view name) {
  const SNamedNode* pNode = BuiltinCommandTable().FindKey(name);
  return pNode ? static_cast<const SBuiltinCommand*>(pNode->m_pValue) : nullptr;
}

// Every name has exactly one record: one that names itself at that index.
TEST(BuiltinCommandTableTest, FindsEveryNameInEitherCaseButNoAbbreviation) {
  BuildCommandTable();
  // The second call must add nothing; the count below would show names entered twice.
  BuildCommandTable();
  ASSERT_EQ(BuiltinCommandTable().GetCount(), static_cast<int32_t>(kBuiltinCommandCount));
  for (size_t i = 0; i < kBuiltinCommandCount; ++i) {
    std::wstring name = kBuiltinCommandNames[i];
    std::wstring lower;
    for (wchar_t c : name) lower += static_cast<wchar_t>(std::towlower(c));
    // Compares addresses, not contents: both ways of lookup must reach the same record.
    EXPECT_EQ(Find(name), &GetBuiltinCommand(static_cast<int>(i))) << name;
    EXPECT_EQ(Find(lower), &GetBuiltinCommand(static_cast<int>(i))) << lower;
    // An index that no record claims would show up here, as its placeholder has no handler.
    EXPECT_NE(GetBuiltinCommand(static_cast<int>(i)).m_pfnHandler, nullptr) << name;
    EXPECT_EQ(std::wstring(GetBuiltinCommand(static_cast<int>(i)).m_pszName), name);
  }
  // NE, READS and SPEL are close to real names and NEWX extends one; the search must not settle
  // for a partial match.
  for (const wchar_t* pszName : {L"NE", L"READS", L"SPEL", L"NEWX", L""}) EXPECT_EQ(Find(pszName), nullptr) << pszName;
}

class BuiltinCommandRunTest : public ::testing::Test {
 protected:
  int32_t Run(const wchar_t* pszName, const std::vector<std::wstring>& texts) {
    std::vector<CommandWord> words;
    for (const std::wstring& text : texts) words.push_back({CommandWord::kPlain, text});
    return InvokeBuiltinCommand(m_shell, GetBuiltinCommand(FindBuiltinCommand(pszName)), words, m_strValue, m_bSoft);
  }

  CShell m_shell{nullptr, nullptr};
  std::wstring m_strValue;
  bool m_bSoft = false;
};

TEST_F(BuiltinCommandRunTest, ArgumentChecksGiveTheRecordsValues) {
  struct Case {
    const wchar_t* pszName;
    std::vector<std::wstring> words;
    int32_t nCode;
    const wchar_t* pszValue;
  };
  // Code 2 comes from the argument count and 64 from the sub-keyword; 379 and 380 come from the
  // deletion itself. READ and NEW yield their defaults, while LOAD, UNLOAD and DELETE have RC and
  // no default, so their value is the code as text. PARSECELLMSG has neither, and its empty value
  // also shows that the 64 left by UNLOAD was cleared.
  const Case cases[] = {
      {L"READ", {L"x"}, 2, L"0"},
      {L"NEW", {L"TABLE"}, 2, L"*"},
      {L"LOAD", {L"MACROCODE"}, 2, L"2"},
      {L"NEW", {L"12", L"t"}, 64, L"*"},
      {L"MSG", {L"NOTHING"}, 64, L"*"},
      {L"UNLOAD", {L"WAVE", L"x"}, 64, L"64"},
      {L"PARSECELLMSG", {L"1", L"2", L"3", L"4", L"5", L"6", L"7"}, 2, L""},
      {L"DELETE", {}, 2, L"2"},
      {L"DELETE", {L"x"}, 379, L"379"},
      {L"DELETE", {L"x/S"}, 380, L"380"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.pszName, c.words), c.nCode) << c.pszName;
    EXPECT_EQ(m_strValue, c.pszValue) << c.pszName;
  }
}

TEST_F(BuiltinCommandRunTest, SegmentsInSamples) {
  // The value is start, end and length in samples: 20 - 10 = 10.
  EXPECT_EQ(Run(L"SEGMENT", {L"10_20", L"8000", L"100"}), 0);
  EXPECT_EQ(m_strValue, L"10 20 10");
  // At 8000 samples a second 1 ms is 8 samples. The plus sign counts from the start, so the end is
  // 8 + 16 = 24 and the length 16.
  EXPECT_EQ(Run(L"SEGMENT", {L"1ms_+2ms", L"8000", L"100"}), 0);
  EXPECT_EQ(m_strValue, L"8 24 16");
  EXPECT_EQ(Run(L"SEGMENT", {L"10_20", L"0", L"100"}), 65);
  EXPECT_EQ(Run(L"SEGMENT", {L"10_20", L"0", L"100/S"}), 306);
  EXPECT_EQ(Run(L"SEGMENT", {L"10_20", L"8000", L"0"}), 66);
  EXPECT_EQ(Run(L"SEGMENT", {L"x_20", L"8000", L"100"}), 189);
  // The record asks for just one argument, so this 2 comes from the handler, as does the 3 for
  // eight words below.
  EXPECT_EQ(Run(L"SEGMENT", {L"1", L"2"}), 2);
  EXPECT_EQ(Run(L"SEGMENT", {L"1", L"nofile", L"3", L"4", L"5", L"6", L"7"}), 65);
  EXPECT_EQ(Run(L"SEGMENT", {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8"}), 3);
  // Without a current sound file; the soft option leaves that code.
  EXPECT_EQ(Run(L"SEGMENT", {L"x/S"}), 108);
  EXPECT_EQ(Run(L"SFTRUNCATE", {L"10"}), 108);
}

TEST_F(BuiltinCommandRunTest, SpellReadsTextsOrVariables) {
  EXPECT_EQ(Run(L"SPELL", {L"21", L"1001"}), 0);
  EXPECT_EQ(m_strValue, L"twenty-one one thousand one");
  // The option v makes SPELL read the word as a variable's name, so n stands for 40.
  m_shell.SetVariable(L"n", L"40");
  EXPECT_EQ(Run(L"SPELL", {L"n/v"}), 0);
  EXPECT_EQ(m_strValue, L"fourty");
  EXPECT_EQ(Run(L"SPELL", {L"1", L"x"}), 65);
}

}  // namespace
